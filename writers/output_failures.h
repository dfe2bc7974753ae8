// How a failed output is found and reported, for the MTF and the TXT file alike.
#pragma once

#include <cstdio>

#include "platform/files.h"

// Flushes and closes `out` (an open stream). Returns whether everything written to it reached the
// file; when not, and `error` is still 0, `error` becomes the system's reason
// (platform/errors.h) as the failed call gave it, 0 for none. The last flush is made
// and checked before the close, since some C runtimes report its failure only to
// fflush, and the stream's error indicator covers the writes before it.
bool CloseAndCheck(FileStream& out, int& error);

// Where the lines of one file go: its part of the console, and standard error, which
// gets each failure line again so that a console sent elsewhere hides none.
struct FileConsole {
    std::FILE* stream;           // the trace, the echo and the failure lines
    std::FILE* errors = nullptr; // null: the console alone
    const char* shownPath = "";  // the input's path as its path line shows it
};

// Writes the failure line `line` (without its line end) on the console. When the
// console's last byte for the file was no line end (`lineOpen`: an echo that ended
// inside a line), that line is ended first: glued to the end of the fluff text, the
// failure would read as part of it, and whoever looks for whole lines would miss it.
// `lineOpen` is false afterwards. Then, with `console.errors`, the console is flushed
// (so that a terminal that shows both shows the lines in their order) and standard
// error gets `vorlis: "PATH": LINE`, with `: REASON` for an `error` other than 0.
void PutFailureLine(const FileConsole& console, const char* line, int error, bool& lineOpen);
