#include <string>
#include <vector>

#include "driver/batch.h"
#include "platform/file_search.h"

// The arguments come from the platform, in the form that opens files; argv is rebuilt
// from them for the rest of the program.
int main(int argc, char** argv) {
    std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return RunCommandLine(static_cast<int>(arguments.size()), pointers.data());
}
