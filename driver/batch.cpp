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

// The files among the matches of `fileSpec`, with why its directory was not listed
// whole, if it was not.
InputList ListOf(const std::string& fileSpec, SearchResult&& found) {
    std::vector<SearchEntry>& entries = found.entries;
    std::erase_if(entries, [](const SearchEntry& entry) {
        return entry.isDirectory || entry.name == "." || entry.name == "..";
    });
    return {fileSpec, DirectoryPart(fileSpec), std::move(entries), std::move(found.listError)};
}

// Standard error says what standard output cannot: that a file specification yields
// no file, or that its directory could not be listed (so that files may be missing
// from the batch). A search that lists its directory and finds files says nothing.
void ReportSearch(const InputList& list) {
    if (list.listError.empty() && !list.files.empty()) return;
    std::fflush(stdout); // so that a console shared by both shows the line in its place
    if (list.listError.empty()) {
        std::fprintf(stderr, "vorlis: no file matches \"%s\"\n", list.fileSpec.c_str());
        return;
    }
    const char* directory = list.directory.empty() ? "." : list.directory.c_str();
    std::fprintf(stderr, "vorlis: cannot list \"%s\": %s\n", directory, list.listError.c_str());
}

// The words that ask for the usage screen when they stand alone. A file of such a name
// is still reached by another spelling of its path ("./-h").
bool AsksForHelp(const char* argument) {
    for (const char* word : {"--help", "-h", "-?", "/?"})
        if (std::strcmp(argument, word) == 0) return true;
    return false;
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
    SearchResult joined = FindMatches(commandLine.fileSpec);
    if (!joined.entries.empty() || commandLine.pieces.size() < 2) {
        lists.push_back(ListOf(commandLine.fileSpec, std::move(joined)));
        return lists;
    }
    std::vector<SearchResult> found = FindMatchesOfEach(commandLine.pieces);
    lists.reserve(lists.size() + found.size()); // no second copy of the lists while they grow
    for (std::size_t i = 0; i < found.size(); ++i)
        lists.push_back(ListOf(commandLine.pieces[i], std::move(found[i])));
    return lists;
}

int RunCommandLine(int argc, char** argv) {
    OpenClosedStandardStreams(); // before any file can take a console's place
    IgnoreBrokenPipe();          // the usage screen too must end with status 0
    if (argc < 2 || (argc == 2 && AsksForHelp(argv[1]))) {
        PrintUsage();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vorlis %s\n", VORLIS_VERSION);
        return 0;
    }
    const CommandLine commandLine = ParseArguments(argc, argv);
    // Each path is built only when its turn comes: a batch holds no more than the names.
    for (const InputList& list : ListInputs(commandLine)) {
        ReportSearch(list);
        for (const SearchEntry& file : list.files)
            ConvertFile((list.directory + file.name).c_str());
    }
    return 0;
}
