// What the batch needs from the platform: the wildcard search over one directory,
// opening inputs and outputs, the separator that ends a path's directory part, and a
// file's identity.
#pragma once

#include <cstdio>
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

// Opens an input for binary reading. Only a regular file opens: a FIFO or a device met
// in a directory of designs is refused instead of holding up the batch.
std::FILE* OpenInput(const std::string& path);

// Creates or empties a text output for writing. An existing FIFO that nobody reads
// fails to open instead of holding up the batch.
std::FILE* OpenOutput(const std::string& path);

// The character after which a path's directory part ends.
char PathSeparator();

// Whether the file at `path` is the very file that `file` has open (same device and
// file, not the same spelling). False when `path` names no existing file; true when
// either identity cannot be told, so that an output is never opened on what may be the
// input.
bool IsSameFile(std::FILE* file, const std::string& path);

// Lets a write to a console that has gone away fail like any other write, instead of
// ending the process.
void IgnoreBrokenPipe();

// Opens the null device on each of the standard descriptors (input, output, error)
// that is not open, so that no input or output file can take a console's place and
// receive its text. Called before anything else.
void OpenClosedStandardStreams();
