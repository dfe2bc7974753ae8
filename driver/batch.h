// The program's entry and the conversion of one file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run_options.h"
#include "platform/file_search.h"
#include "platform/files.h"

// The whole run: the usage screen without arguments or with a help word alone
// ("--help", "-h", "-?", "/?"), the version line with "--version" alone, otherwise
// "/t" and the filespec, the search, and one conversion per matching file. Memory that
// runs out ends the batch after the files converted so far, with
// `vorlis: out of memory` on standard error. Returns the exit status, which is always 0.
// With `summaries`, each converted design's summary goes there too (RunOptions).
int RunCommandLine(int argc, char** argv, std::FILE* summaries = nullptr);

// What the arguments ask for: the options ("/t" anywhere, any number of times) and the
// other arguments, joined by single blanks into the filespec.
struct CommandLine {
    RunOptions options;
    std::string fileSpec;
    std::vector<const char*> pieces; // the non-switch arguments, in order: argv's own
};
CommandLine ParseArguments(int argc, char** argv);

// The files that one search found: its directory part, which each path begins with,
// and where its files stand among the batch's.
struct InputList {
    std::string fileSpec; // as searched
    std::string directory;
    std::size_t begin = 0; // its files are the batch's from `begin` up to `end`, in the
    std::size_t end = 0;   // search's order
    std::string listError; // why the directory was not listed whole; empty when it was
};

// Every file to convert, all listed before the first is converted so that the
// batch's own outputs never become its inputs, and the lists that they came from.
struct BatchInputs {
    std::vector<SearchEntry> files;
    // One list for each filespec that has the last word (the joined one, or each piece
    // when the fallback splits it), except that pieces of one directory that follow
    // each other and find their files share one list.
    std::vector<InputList> lists;
};
BatchInputs ListInputs(const CommandLine& commandLine);

// Converts the batch's file numbered `number`, which the search of `list` found: the
// path line, the trace, the fluff text with "/t", and the MTF file beside it. Reports
// what fails on the console and again on standard error, and returns. Throws
// std::bad_alloc when memory runs out, after a failure line for an MTF file that it
// leaves unfinished. `written` holds the outputs that the batch has written so far,
// which no output may be, and gets this file's where more files follow it (the last
// file's outputs no later file can reach).
void ConvertFile(const BatchInputs& batch, const InputList& list, std::size_t number,
                 const RunOptions& options, WrittenOutputs& written);

// The path of the batch's file numbered `number`, as standard error shows it.
std::string ShownInput(const BatchInputs& batch, std::size_t number);

// The path with the last four characters of its file name replaced by `extension`
// (".MTF" or ".TXT"); the directory part is kept whole.
std::string OutputName(const std::string& path, const char* extension);
