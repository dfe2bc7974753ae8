#include "driver/batch.h"

#include <cstdio>
#include <cstring>

#include "platform/file_search.h"
#include "writers/write_fluff_text.h"

namespace {

void PrintUsage() {
    std::fputs("\n"
               "Vorlis.EXE Alpha 8\n"
               "\n"
               "Vorlis is a utility to convert HMP files to a text-based format\n"
               "Usage: Vorlis [/t] \"filespec\"\n"
               "\n"
               "  filespec     Name of file, or filename with wildcards to convert from .HMP to\n"
               "               .MTF format\n"
               "\n"
               "  /t           Also create a .TXT file containing fluff text.\n"
               "\n",
               stdout);
}

std::string DirectoryPart(const std::string& fileSpec) {
    const std::size_t separator = fileSpec.rfind(PathSeparator());
    return separator == std::string::npos ? "" : fileSpec.substr(0, separator + 1);
}

// Appends the path of every match that is a file. Returns whether the search found
// any entry at all, directories included.
bool AppendMatches(const std::string& fileSpec, std::vector<std::string>& paths) {
    const std::vector<SearchEntry> entries = FindMatches(fileSpec);
    const std::string directory = DirectoryPart(fileSpec);
    for (const SearchEntry& entry : entries) {
        if (entry.isDirectory || entry.name == "." || entry.name == "..") continue;
        paths.push_back(directory + entry.name);
    }
    return !entries.empty();
}

} // namespace

CommandLine ParseArguments(int argc, char** argv) {
    CommandLine commandLine;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/t") == 0) {
            g_writeFluff = true;
            continue;
        }
        if (!commandLine.pieces.empty()) commandLine.fileSpec += ' ';
        commandLine.fileSpec += argv[i];
        commandLine.pieces.push_back(argv[i]);
    }
    return commandLine;
}

std::vector<std::string> ListInputs(const CommandLine& commandLine) {
    std::vector<std::string> paths;
    // The pieces were joined to mend a path that the command line split at its
    // blanks. When that finds nothing, a shell has most likely expanded a wildcard
    // into several names: each piece is then a file specification of its own.
    if (!AppendMatches(commandLine.fileSpec, paths) && commandLine.pieces.size() >= 2)
        for (const std::string& piece : commandLine.pieces) AppendMatches(piece, paths);
    return paths;
}

int RunCommandLine(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 0;
    }
    IgnoreBrokenPipe();
    const CommandLine commandLine = ParseArguments(argc, argv);
    for (const std::string& path : ListInputs(commandLine)) ConvertFile(path.c_str());
    return 0;
}
