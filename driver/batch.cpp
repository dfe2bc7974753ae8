#include "driver/batch.h"

#include <cstdio>
#include <cstring>
#include <iterator>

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

// Leaves only the files among a search's entries: no directory, no "." or "..".
void KeepFiles(SearchResult& found) {
    std::erase_if(found.entries, [](const SearchEntry& entry) {
        return entry.isDirectory || entry.name == "." || entry.name == "..";
    });
}

// Whether a search has nothing to report: its directory was listed whole and it found
// files.
bool IsQuiet(const SearchResult& found) {
    return found.listError.empty() && !found.entries.empty();
}
bool IsQuiet(const InputList& list) { return list.listError.empty() && !list.files.empty(); }

// The files that `fileSpec` found, and why its directory was not listed whole.
InputList ListOf(const std::string& fileSpec, SearchResult&& found) {
    return {fileSpec, DirectoryPart(fileSpec), std::move(found.entries),
            std::move(found.listError)};
}

// The lists of the pieces of a command line, each searched on its own. Pieces of one
// directory that follow each other and are quiet share one list, sized once, so that a
// batch of shell-expanded names holds one list of its files, not one list per name.
void AppendPieceLists(const std::vector<std::string>& pieces, std::vector<SearchResult>& found,
                      std::vector<InputList>& lists) {
    for (SearchResult& result : found) KeepFiles(result);
    for (std::size_t first = 0; first < found.size();) {
        InputList list = ListOf(pieces[first], std::move(found[first]));
        std::size_t end = first + 1;
        std::size_t files = list.files.size();
        if (IsQuiet(list))
            while (end < found.size() && IsQuiet(found[end]) &&
                   DirectoryPart(pieces[end]) == list.directory)
                files += found[end++].entries.size();
        list.files.reserve(files);
        for (std::size_t piece = first + 1; piece < end; ++piece) {
            std::vector<SearchEntry> entries = std::move(found[piece].entries);
            list.files.insert(list.files.end(), std::make_move_iterator(entries.begin()),
                              std::make_move_iterator(entries.end()));
        }
        lists.push_back(std::move(list));
        first = end;
    }
}

// Standard error says what standard output cannot: that a filespec yields
// no file, or that its directory could not be listed (so that files may be missing
// from the batch). A search that lists its directory and finds files says nothing.
void ReportSearch(const InputList& list) {
    if (IsQuiet(list)) return;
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
    commandLine.pieces.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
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
    // into several names: each piece is then a filespec of its own.
    SearchResult joined = FindMatches(commandLine.fileSpec);
    if (!joined.entries.empty() || commandLine.pieces.size() < 2) {
        KeepFiles(joined);
        lists.push_back(ListOf(commandLine.fileSpec, std::move(joined)));
        return lists;
    }
    std::vector<SearchResult> found = FindMatchesOfEach(commandLine.pieces);
    AppendPieceLists(commandLine.pieces, found, lists);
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
