#pragma once

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "writers/output_failures.h"

// Set by every "/t" on the command line, never reset: write each design's fluff text.
extern bool g_writeFluff;

// What the fluff writer leaves for the caller to report after it: where the console
// stands, and whether the fluff text could be told apart from the rest of the input.
struct FluffOutcome {
    bool echoLineOpen; // the echo's last byte is no line end
    bool inputFailed;  // the input's size or read position was not known (a failed read
                       // shows on the stream's error indicator instead)
    int inputError;    // the system's reason for either, where the failed call gave one
};

// With g_writeFluff set: passes over the 9 bytes at the start of the fluff section
// (where `in` stands), then copies the fluff text to the console and to the text file
// `txtName`, which it opens unless it is a file in `inUse` or the console's, turning
// each CR (with the byte after it) and each full stop into a line end. `inputSize` is
// the input's size as measured when it was opened (negative when that failed); the
// last byte of the file is never written. Reports a text file that cannot be opened,
// where the echo would begin, and a failed write of it, on a line of its own after
// the echo (PutFailureLine).
FluffOutcome WriteFluffText(std::FILE* in, long inputSize, const std::string& txtName,
                            const FilesInUse& inUse, const FileConsole& console);
