// Writes the bundled example designs into the directory given as argument. The files
// in examples/ were made by this program; a test checks that they still match it.
#include <cstdio>
#include <filesystem>

#include "tests/support/example_designs.h"
#include "tests/support/test_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    using namespace example_designs;
    test_files::WriteFile(directory / "WARDEN.HMP", hmp_builder::BuildHmp(Warden()));
    test_files::WriteFile(directory / "KESTREL.HMP", hmp_builder::BuildHmp(Kestrel()));
    test_files::WriteFile(directory / "BULWARK.HMP", hmp_builder::BuildHmp(Bulwark()));
    return 0;
}
