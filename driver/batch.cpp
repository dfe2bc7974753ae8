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

// Appends the files among the matches of `fileSpec`. Returns whether the search found
// any entry at all, directories included.
bool AppendMatches(const std::string& fileSpec, SearchResult&& found,
                   std::vector<InputList>& lists) {
    std::vector<SearchEntry>& entries = found.entries;
    const bool any = !entries.empty();
    std::erase_if(entries, [](const SearchEntry& entry) {
        return entry.isDirectory || entry.name == "." || entry.name == "..";
    });
    lists.push_back({DirectoryPart(fileSpec), std::move(entries)});
    return any;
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

std::vector<InputList> ListInputs(const CommandLine& commandLine) {
    std::vector<InputList> lists;
    // The pieces were joined to mend a path that the command line split at its
    // blanks. When that finds nothing, a shell has most likely expanded a wildcard
    // into several names: each piece is then a file specification of its own.
    if (AppendMatches(commandLine.fileSpec, FindMatches(commandLine.fileSpec), lists) ||
        commandLine.pieces.size() < 2)
        return lists;
    std::vector<SearchResult> found = FindMatchesOfEach(commandLine.pieces);
    lists.reserve(lists.size() + found.size()); // no second copy of the lists while they grow
    for (std::size_t i = 0; i < found.size(); ++i)
        AppendMatches(commandLine.pieces[i], std::move(found[i]), lists);
    return lists;
}

int RunCommandLine(int argc, char** argv) {
    IgnoreBrokenPipe(); // the usage screen too must end with status 0
    if (argc < 2) {
        PrintUsage();
        return 0;
    }
    const CommandLine commandLine = ParseArguments(argc, argv);
    // Each path is built only when its turn comes: a batch holds no more than the names.
    for (const InputList& list : ListInputs(commandLine))
        for (const SearchEntry& file : list.files)
            ConvertFile((list.directory + file.name).c_str());
    return 0;
}
