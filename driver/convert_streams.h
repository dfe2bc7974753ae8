// The conversion of one design whose files are open: what follows the opens, shared by
// the batch, the fuzz target and the tests.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "writers/output_failures.h"

// The open files of one conversion and the TXT file that the fluff writer opens itself.
struct OpenedConversion {
    FileStream& in;  // the HMP file, binary, at offset 0
    long inputSize;  // measured when it was opened; negative when that failed
    FileStream& mtf; // the MTF file, text mode, still empty
    FileConsole console; // the trace, the echo and the failure lines
    const std::string& txtName; // with g_writeFluff: opened by the fluff writer
    FilesInUse inUse;           // what the TXT file must not be: the input, the MTF file
};

// The trace on the console, the fluff text with g_writeFluff, then the MTF file, and
// last the lines for a failed read or write. Closes `in` once the fluff text is read
// and `mtf` once it is written (a failed write may show only at the close); the
// console stays open. Where memory runs out, std::bad_alloc comes after a failure line
// for the MTF file when it is left open and unfinished.
void ConvertStreams(const OpenedConversion& files);
