// Files and processes for the tests: a private directory, whole-file reads and
// writes, and a run of the real program.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_search.h"

namespace test_files {

// A fresh empty directory, removed with everything in it when the object goes.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file); // empty when missing

// An empty temporary binary stream, removed when closed (std::tmpfile, tried again
// where it fails). Throws when none can be made.
std::FILE* TempStream();

// A temporary binary stream (removed when closed) holding `bytes`, at offset 0.
std::FILE* StreamOf(const std::string& bytes);

// Everything in `stream`, read from its start.
std::string ContentOf(std::FILE* stream);

// `count` bytes of the letters a to z, over and over: a long text without a line end.
std::string Letters(std::size_t count);

// `text` with every "\n" as the platform's text-mode line end: what a text stream
// stores for it (CR LF on Windows, LF elsewhere). Expected outputs go through this.
std::string PlatformText(const std::string& text);

struct RunResult {
    std::string output; // standard output, byte for byte
    int status;         // the exit status; -1 when the program did not exit normally
    std::string errors; // standard error, byte for byte
};

// Runs `program` with `args` (each passed as one argument, unexpanded) in `directory`.
// On Windows the arguments are UTF-8 and reach the program in full, whatever the
// ANSI code page holds.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& directory);

// Where RunProgram puts a run's standard output in `directory`: beside it, so that no
// search of the run sees it. A test may give it a second name beforehand.
std::filesystem::path ConsoleFileOf(const std::filesystem::path& directory);

// What the search found for one filespec alone: FindMatchesOfEach's result for a list
// of one, so that the tests look at the search that the batch makes.
struct SearchResult {
    std::vector<SearchEntry> entries;
    std::string listError; // the reason of its ListError; empty when it has none
};
SearchResult FindMatches(const std::string& fileSpec);

// The path of the vorlis binary of this build.
const char* VorlisPath();

// The vorlis binary of this build.
RunResult RunVorlis(const std::vector<std::string>& args, const std::filesystem::path& directory);

bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);

// `path` with each '|' as the platform's separator, so that one literal serves both.
std::string Native(std::string path);

// The lines of `text`, in order, each without its '\n'; the last one also when no
// '\n' ends it.
std::vector<std::string> Lines(const std::string& text);

// The path lines of a run's console, in order: every line that opens with '<', without
// its line end. The tests' traces and fluff texts hold no such line.
std::vector<std::string> PathLines(const std::string& output);

// The usage screen, as the program must print it (with the platform's line ends).
std::string UsageScreen();

} // namespace test_files
