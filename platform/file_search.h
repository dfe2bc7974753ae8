// What the batch needs from the platform: the wildcard search over one directory,
// opening inputs and outputs (and telling whether an output is the input), and the
// separator that ends a path's directory part.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct SearchEntry {
    std::string name; // within its directory, without any directory part
    bool isDirectory;
};

// What one search found.
struct SearchResult {
    // The entries of the file specification's directory whose names match its last
    // component, in the order in which the platform's search gives them. "." and ".."
    // may be among them.
    std::vector<SearchEntry> entries;
    // Why the directory could not be listed, or not to its end (the entries listed
    // before the failure are kept). Empty when it was listed whole or does not exist.
    std::string listError;
};

SearchResult FindMatches(const std::string& fileSpec);

// One result for each file specification, in their order, each what FindMatches gives
// for it.
std::vector<SearchResult> FindMatchesOfEach(const std::vector<std::string>& fileSpecs);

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
// in a directory of designs is refused instead of holding up the batch.
InputFile OpenInput(const std::string& path);

// An output: what the one look at its name, taken before it is opened, told, and the
// buffer of the stream that OpenOutput opens on it.
struct OutputFile {
    bool isInput = false; // it leads to the open input: opening it would empty the input
    bool isFifo = false;  // an existing FIFO: its open must not wait for a reader
    // The stream's buffer, so that it needs no look of its own at the file. Close the
    // stream before this goes.
    std::unique_ptr<char[]> buffer;
};

// Looks once at the file that `path` names (following links), if there is one. Two
// names of one file are the same input, however they are spelt.
OutputFile LookAtOutput(const InputFile& input, const std::string& path);

// Creates or empties a text output for writing, as the look at `path` that `output`
// holds says: an existing FIFO that nobody reads fails to open instead of holding up
// the batch, and one that is read is then written as any file is.
std::FILE* OpenOutput(const std::string& path, OutputFile& output);

// The character after which a path's directory part ends.
char PathSeparator();

// Lets a write to a console that has gone away fail like any other write, instead of
// ending the process.
void IgnoreBrokenPipe();
