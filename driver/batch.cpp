#include "driver/batch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "platform/file_search.h"
#include "platform/paths.h"
#include "platform/program.h"

namespace {

void PrintUsage(std::FILE* console) {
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
               console);
}

// Leaves only the files among a search's entries: no directory, no "." or "..".
void KeepFiles(std::vector<SearchEntry>& entries) {
    std::erase_if(entries, [](const SearchEntry& entry) {
        return entry.isDirectory || entry.name == "." || entry.name == "..";
    });
}

// Its directory was listed whole and it found files.
bool HasNothingToReport(const InputList& list) {
    return list.listError.empty() && list.end > list.begin;
}

// One list for each of the filespecs that were searched together, except that
// filespecs of one directory that follow each other and have nothing to report share
// one list, so that a batch of shell-expanded names holds one list of its files, not
// one per name.
std::vector<InputList> ListsOf(std::span<const char* const> pieces, SearchResults& found) {
    std::vector<InputList> lists;
    std::size_t next = 0;  // the first entry that no list holds yet
    std::size_t error = 0; // the first list error not yet given to a list
    for (std::uint32_t piece = 0; piece < pieces.size(); ++piece) {
        InputList list;
        list.begin = next;
        while (next < found.entries.size() && found.entries[next].fileSpecNumber == piece) ++next;
        list.end = next;
        if (error < found.listErrors.size() && found.listErrors[error].fileSpecNumber == piece)
            list.listError = std::move(found.listErrors[error++].reason);
        const std::string_view directory = DirectoryPart(pieces[piece]);
        if (HasNothingToReport(list) && !lists.empty() && HasNothingToReport(lists.back()) &&
            lists.back().directory == directory) {
            lists.back().end = list.end;
            continue;
        }
        list.fileSpec = pieces[piece];
        list.directory = directory;
        lists.push_back(std::move(list));
    }
    return lists;
}

// `text` as standard error shows a name: in double quotes, escaped as its names are.
std::string Quoted(const std::string& text) {
    std::string quoted(1, '"');
    quoted += ErrorForm(text);
    quoted += '"';
    return quoted;
}

// The hint for a folder's name: its designs are found by a pattern inside it.
std::string FolderHint(const std::string& folder) {
    std::string pattern = folder;
    if (DirectoryPart(pattern).size() != pattern.size()) pattern += PathSeparator();
    pattern += "*.HMP";
    return Quoted(pattern).append(" converts the designs in it");
}

// What a filespec that finds no file most likely meant, as the rest of its line on
// standard error; empty when nothing suggests itself. A word that looks like an option
// is most likely the switch mistyped, and stays a filespec all the same.
std::string HintFor(const std::string& fileSpec) {
    if (!fileSpec.empty() && NamesFolder(fileSpec))
        return std::string(": it is a folder; ").append(FolderHint(fileSpec));
    const std::string meant = LikelyMeantFileSpec(fileSpec);
    if (!meant.empty() && NamesFolder(meant))
        return std::string(": did you mean the folder ")
            .append(Quoted(meant))
            .append("? ")
            .append(FolderHint(meant));
    if (!meant.empty()) return std::string(": did you mean ").append(Quoted(meant));
    if (fileSpec.starts_with('-') || fileSpec == "/T")
        return ": the only switch is \"/t\"; \"vorlis --help\" shows the usage";
    return "";
}

// Standard error says what standard output cannot: that a filespec yields
// no file, or that its directory could not be listed (so that files may be missing
// from the batch). A search that lists its directory and finds files says nothing.
void ReportSearch(const InputList& list) {
    if (HasNothingToReport(list)) return;
    std::fflush(ConsoleStream()); // so that a console shared by both shows the line in its place
    if (list.listError.empty()) {
        std::fprintf(ErrorStream(), "vorlis: no file matches \"%s\"%s\n",
                     ErrorForm(list.fileSpec).c_str(), HintFor(list.fileSpec).c_str());
        return;
    }
    const std::string directory = ErrorForm(list.directory.empty() ? "." : list.directory);
    std::fprintf(ErrorStream(), "vorlis: cannot list \"%s\": %s\n", directory.c_str(),
                 DisplayForm(list.listError).c_str());
}

// Each list's word on standard error, then its files, each path built only when its
// turn comes (by ConvertFile): a batch holds no more than the names.
// The outputs are kept in a table made for all that the files before the last can
// write: an MTF file each, and a TXT file with "/t".
void ConvertBatch(const BatchInputs& batch, const RunOptions& options) {
    const std::size_t kept = batch.files.empty() ? 0 : batch.files.size() - 1;
    WrittenOutputs written(options.writeFluff ? 2 * kept : kept);
    for (const InputList& list : batch.lists) {
        ReportSearch(list);
        for (std::size_t file = list.begin; file < list.end; ++file)
            ConvertFile(batch, list, file, options, written);
    }
}

// The words that ask for the usage screen when they stand alone. A file of such a name
// is still reached by another spelling of its path ("./-h").
bool AsksForHelp(const char* argument) {
    for (const char* word : {"--help", "-h", "-?", "/?"})
        if (std::strcmp(argument, word) == 0) return true;
    return false;
}

// Memory set aside at the start for the first allocation that fails: the C++ runtime
// needs some to throw std::bad_alloc, and where memory was short from the very start it
// could not set aside its own. The new handler is the process's, and so is this.
void*& FailureReserve() {
    static void* reserve = nullptr;
    return reserve;
}

// Called by operator new when the allocation failed: the reserve goes back, so that the
// exception that ends the batch has room, and the allocation fails.
void ReleaseReserveAndFail() {
    std::free(std::exchange(FailureReserve(), nullptr));
    throw std::bad_alloc();
}

void PutOutOfMemory(std::FILE* console) {
    // Whatever was converted stays, and the file being converted has said what became
    // of it. Writing this line needs no memory.
    std::fflush(console);
    std::fputs("vorlis: out of memory\n", ErrorStream());
}

// The batch, with memory set aside for its first failure.
void ConvertCommandLine(int argc, char** argv, std::FILE* console, std::FILE* summaries) {
    FailureReserve() = std::malloc(16 * 1024);
    if (FailureReserve() == nullptr) {
        PutOutOfMemory(console); // not even that much: nothing could be converted
        return;
    }
    const std::new_handler before = std::set_new_handler(ReleaseReserveAndFail);
    try {
        CommandLine commandLine = ParseArguments(argc, argv);
        commandLine.options.summaries = summaries;
        ConvertBatch(ListInputs(commandLine), commandLine.options);
    } catch (const std::bad_alloc&) {
        PutOutOfMemory(console);
    }
    std::set_new_handler(before);
    std::free(std::exchange(FailureReserve(), nullptr));
}

} // namespace

CommandLine ParseArguments(int argc, char** argv) {
    CommandLine commandLine;
    commandLine.pieces.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/t") == 0) {
            commandLine.options.writeFluff = true;
            continue;
        }
        if (!commandLine.pieces.empty()) commandLine.fileSpec += ' ';
        commandLine.fileSpec += argv[i];
        commandLine.pieces.push_back(argv[i]);
    }
    return commandLine;
}

BatchInputs ListInputs(const CommandLine& commandLine) {
    // The pieces were joined to mend a path that the command line split at its
    // blanks. When that finds nothing, a shell has most likely expanded a wildcard
    // into several names: each piece is then a filespec of its own.
    const char* const joined[] = {commandLine.fileSpec.c_str()};
    std::span<const char* const> searched = joined;
    SearchResults found = FindMatchesOfEach(searched);
    if (found.entries.empty() && commandLine.pieces.size() >= 2) {
        searched = commandLine.pieces;
        found = FindMatchesOfEach(searched);
        // The pieces are guesses at what a shell made of the arguments: one whose
        // directory part is too long for the system names no directory that the shell
        // could have expanded it from, so it holds nothing, as a missing one does.
        std::erase_if(found.listErrors, [](const ListError& error) { return error.nameTooLong; });
    }
    KeepFiles(found.entries);
    BatchInputs batch;
    batch.lists = ListsOf(searched, found);
    batch.files = std::move(found.entries);
    return batch;
}

int RunCommandLine(int argc, char** argv, std::FILE* summaries) {
    OpenClosedStandardDescriptors(); // before any file can take a console's place
    IgnoreWriteSignals();            // the usage screen too must end with status 0
    std::FILE* console = ConsoleStream();
    if (argc < 2 || (argc == 2 && AsksForHelp(argv[1]))) {
        PrintUsage(console);
    } else if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(console, "vorlis %s\n", VORLIS_VERSION);
    } else {
        ConvertCommandLine(argc, argv, console, summaries);
    }
    std::fflush(console);
    return 0;
}
