// The program's entry and the conversion of one file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_search.h"

// The whole run: the usage screen without arguments or with a help word alone
// ("--help", "-h", "-?", "/?"), the version line with "--version" alone, otherwise
// "/t" and the filespec, the search, and one conversion per matching file. Returns
// the exit status, which is always 0.
int RunCommandLine(int argc, char** argv);

// The non-switch arguments joined by single blanks (each "/t" sets g_writeFluff).
struct CommandLine {
    std::string fileSpec;
    std::vector<std::string> pieces; // the non-switch arguments, in order
};
CommandLine ParseArguments(int argc, char** argv);

// The files that one search found: its directory part, which each path begins with,
// and the files among its matches, in the search's order.
struct InputList {
    std::string fileSpec; // as searched
    std::string directory;
    std::vector<SearchEntry> files;
    std::string listError; // why the directory was not listed whole; empty when it was
};

// Every file to convert, all listed before the first is converted so that the
// batch's own outputs never become its inputs. One list for each filespec
// that has the last word (the joined one, or each piece when the fallback splits it),
// except that pieces of one directory that follow each other and find their files
// share one list.
std::vector<InputList> ListInputs(const CommandLine& commandLine);

// Converts the file at `path`: the path line, the trace, the fluff text with "/t",
// and the MTF file beside it. Reports what fails on standard output and returns.
void ConvertFile(const char* path);

// The path with the last four characters of its file name replaced by `extension`
// (".MTF" or ".TXT"); the directory part is kept whole.
std::string OutputName(const std::string& path, const char* extension);
