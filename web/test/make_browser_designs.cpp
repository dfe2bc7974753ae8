// Writes the designs that the browser tests and the browser benchmark convert:
//   make_browser_designs DIRECTORY COUNT
// COUNT designs spread over DIRECTORY/generated/ and two folders below it, made by the
// test support's builder with names, codes and fluff texts that differ from design to
// design (some with bytes above 127, some with codes that no table names); and in
// DIRECTORY/odd/ a damaged design (an example cut short in its slot codes), a file
// named .HMP that holds no design at all, and a text file that the page must skip.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/example_designs.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

using hmp_builder::Design;

std::string Numbered(const char* prefix, int index) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%04d", prefix, index);
    return text;
}

// Fluff sentences ending in full stops and CR LF pairs; one has a Windows-1252 e acute
// (0xE9), so the console and the TXT file carry a byte above 127.
const char* const kSentences[] = {
    "Built to hold a line. ",
    "Its missiles open the fight\r\nand its lasers end it. ",
    "Crews call it the caf\xE9 for its cool cockpit. ",
    "Spare parts are rare",
};

Design GeneratedDesign(int index) {
    Design d;
    switch (index % 3) {
    case 0: d = example_designs::Warden(); break;
    case 1: d = example_designs::Kestrel(); break;
    default: d = example_designs::Bulwark(); break;
    }
    d.mechName = Numbered(index % 7 == 0 ? "Gr\xFCn " : "Test ", index);
    d.cost += index * 1000;
    d.era = static_cast<std::uint16_t>(3025 + index % 60);
    if (index % 5 == 0) // a weapon code and a location code that no table names
        d.weapons.push_back(hmp_builder::MakeWeapon(1, static_cast<std::uint16_t>(0x7000 + index),
                                                    0x30, 0, "Odd"));
    d.fluff.clear();
    for (int i = 0; i <= index % 4; ++i) d.fluff += kSentences[(index + i) % 4];
    return d;
}

// Where design `index` goes: most in generated/, some a folder or two further down.
const char* FolderOf(int index) {
    if (index % 4 == 1) return "generated/left";
    if (index % 4 == 3) return "generated/right/deep";
    return "generated";
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc == 3 ? std::atoi(argv[2]) : -1;
    if (count < 0) {
        std::fprintf(stderr, "usage: make_browser_designs DIRECTORY COUNT\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path folder = root / FolderOf(i);
        std::filesystem::create_directories(folder);
        test_files::WriteFile(folder / (Numbered("G", i) + ".HMP"),
                              hmp_builder::BuildHmp(GeneratedDesign(i)));
    }
    std::filesystem::create_directories(root / "odd");
    const std::string warden = hmp_builder::BuildHmp(example_designs::Warden());
    test_files::WriteFile(root / "odd" / "DAMAGED.HMP", warden.substr(0, warden.size() * 3 / 5));
    test_files::WriteFile(root / "odd" / "notes.hmp", "These are notes, not a design.\n");
    test_files::WriteFile(root / "odd" / "README.txt", "Not a design: the page skips it.\n");
    return 0;
}
