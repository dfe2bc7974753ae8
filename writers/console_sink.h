// The console as the conversion of one design writes to it.
#pragma once

#include <cstddef>
#include <cstdio>

// Where the lines of one design go: its part of the console, and standard error, which
// gets each failure line again so that a console sent elsewhere hides none. The text
// that the sink is given (the fluff echo, the failure lines) tells it whether the
// console's last byte ended a line; the path line and the trace, written to `stream`
// itself, always end their lines.
struct ConsoleSink {
    std::FILE* stream;           // the trace, the echo and the failure lines
    std::FILE* errors = nullptr; // null: the console alone
    // The files of the design as the console shows them, for its failure lines.
    const char* shownPath = ""; // the input's path, as its path line shows it
    const char* shownMtf = "";
    const char* shownTxt = ""; // with "/t"
    bool lineOpen = false;     // the last byte given to the sink ended no line
};

// Writes `length` bytes of `text` to the console.
void PutConsoleText(ConsoleSink& console, const char* text, std::size_t length);
