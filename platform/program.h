// What the program needs from its platform before it looks at any file: its arguments
// in the form that opens files, a console that may go away or make a writer wait, and
// standard descriptors that may have been closed by whoever started it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The program's arguments in the open form (platform/paths.h), laid out as main's are:
// `count` of them, argument 0 first, then a null pointer.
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

// Lets a write to a console that has gone away, or one beyond a file size limit, fail
// like any other write (with its reason), instead of ending the process.
void IgnoreWriteSignals();

// Opens the null device on each of the standard descriptors (input, output, error)
// that is not open, so that no input or output file can take a console's place and
// receive its text; where there is no null device, a pipe that nobody reads or
// writes, which no output can be. Called before anything else.
void OpenClosedStandardDescriptors();

// The streams that every console write of the program goes to: standard output (the
// usage screen, the path lines, the trace, the echo, the failure lines) and standard
// error. Each gets every byte it is given also when its descriptor is non-blocking (as
// a parent program may leave a pipe): a write that would block waits until the console
// takes more, and the descriptor's flags, which the parent shares, are left alone.
// Standard output is buffered as the C runtime buffers it (by line on a terminal,
// else in blocks), standard error not at all. Off Windows the streams are the
// program's own over descriptors 1 and 2, made at the first call: call these only
// after OpenClosedStandardDescriptors. On Windows they are stdout and stderr.
std::FILE* ConsoleStream();
std::FILE* ErrorStream();
