// What the batch needs from the platform: the program's arguments, the wildcard search
// over one directory, opening inputs and outputs (and telling whether an output is the
// input), the separator that ends a path's directory part, and how a path is shown.
//
// Every name and path in these interfaces is in the platform's open form: the bytes
// that name the file exactly as its directory holds it. Off Windows that is the bytes
// as they are; on Windows it is the UTF-8 form of the UTF-16 name (a lone surrogate
// kept as its own three bytes), turned back into UTF-16 right before each system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The program's arguments in the open form, laid out as main's are: `count` of them,
// argument 0 first, then a null pointer.
struct ProgramArguments {
    int count = 0;
    char** values = nullptr;
    // Where a platform whose own command line is wider than main's arguments keeps
    // those it rebuilt from it; empty where main's are used as they are.
    std::vector<std::string> rebuilt;
    std::vector<char*> pointers;

    // `values` may point into `pointers`, and they into `rebuilt`: a move keeps the
    // vectors' storage where it is, a copy would point into the original.
    ProgramArguments() = default;
    ProgramArguments(ProgramArguments&&) = default;
    ProgramArguments& operator=(ProgramArguments&&) = default;
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;
};
// `argc` and `argv` are main's; they stay in use, uncopied, wherever they are already
// in the open form.
ProgramArguments ReadProgramArguments(int argc, char** argv);

struct SearchEntry {
    std::string name; // within its directory, without any directory part (open form)
    // In a search of several filespecs, the number of the one that it matches (0 for
    // the first); 0 in a search of one. 32 bits are plenty: the system's limit on the
    // size of a command line allows far fewer arguments.
    std::uint32_t fileSpecNumber = 0;
    bool isDirectory = false;
};

// What one search found.
struct SearchResult {
    // The entries of the filespec's directory whose names match its last
    // component, in the order in which the platform's search gives them. "." and ".."
    // may be among them.
    std::vector<SearchEntry> entries;
    // Why the directory could not be listed, or not to its end (the entries listed
    // before the failure are kept). Empty when it was listed whole or does not exist.
    std::string listError;
};

SearchResult FindMatches(const std::string& fileSpec);

// Why the directory of the filespec numbered `fileSpecNumber` could not be listed, or
// not to its end.
struct ListError {
    std::uint32_t fileSpecNumber;
    std::string reason;
};

// What a search of several filespecs found, in one list for all of them, so that a
// batch of a shell's many names costs one entry per file and no more.
struct SearchResults {
    // The matches of each filespec in turn, in the filespecs' order, each filespec's
    // what FindMatches gives for it.
    std::vector<SearchEntry> entries;
    // At most one for each filespec, and only for those that have one, in the
    // filespecs' order.
    std::vector<ListError> listErrors;
};

SearchResults FindMatchesOfEach(std::span<const char* const> fileSpecs);

// What tells one file from every other: the same for every name that leads to it.
struct FileIdentity {
    std::uint64_t volume;
    std::uint64_t file;
    bool operator==(const FileIdentity&) const = default;
};

// An input open for binary reading, with what was learnt of it when it was opened.
struct InputFile {
    std::FILE* stream = nullptr; // null when the input could not be opened
    FileIdentity identity{};
    long size = -1; // in bytes, as it was when opened; -1 when it could not be measured
    // The stream's buffer, so that it needs no look of its own at the file. Close the
    // stream before this goes.
    std::unique_ptr<char[]> buffer;
};

// Opens an input for binary reading. Only a regular file opens: a FIFO or a device met
// in a directory of designs is refused instead of holding up the batch (on Windows
// also a reserved device name such as AUX.HMP, before anything is opened). An input
// whose identity cannot be told is refused too: its outputs could not be told from it.
InputFile OpenInput(const std::string& path);

// An output: what the one look at its name, taken before it is opened, told, and the
// buffer of the stream that OpenOutput opens on it.
struct OutputFile {
    // It leads to the open input, or it could not be told apart from it: opening it
    // could empty the input.
    bool isInput = false;
    // An existing file that is not a regular one (a FIFO, a device): its open must not
    // wait for the other end.
    bool isSpecial = false;
    // The stream's buffer, so that it needs no look of its own at the file. Close the
    // stream before this goes.
    std::unique_ptr<char[]> buffer;
};

// Looks once at the file that `path` names (following links), if there is one. Two
// names of one file are the same input, however they are spelt.
OutputFile LookAtOutput(const InputFile& input, const std::string& path);

// Creates or empties a text output for writing, as the look at `path` that `output`
// holds says: an existing FIFO that nobody reads fails to open instead of holding up
// the batch, and one that is read is then written as any file is. On Windows anything
// but a disk file is refused (a reserved device name such as NUL.MTF before anything
// is opened).
std::FILE* OpenOutput(const std::string& path, OutputFile& output);

// The character after which a path's directory part ends.
char PathSeparator();

// Where the last `count` characters of `name` begin, in bytes; 0 when it has no more
// than `count`. A character is a byte off Windows and a whole Unicode character on
// Windows, so that a name never loses half of one.
std::size_t LastCharactersStart(std::string_view name, std::size_t count);

// `path` as the console shows it. Off Windows the bytes as they are; on Windows the
// text in the ANSI code page, with '?' for a character that the code page lacks. For
// display only: never open a file by it.
std::string DisplayForm(const std::string& path);

// Lets a write to a console that has gone away fail like any other write, instead of
// ending the process.
void IgnoreBrokenPipe();

// Opens the null device on each of the standard descriptors (input, output, error)
// that is not open, so that no input or output file can take a console's place and
// receive its text. Called before anything else.
void OpenClosedStandardStreams();
