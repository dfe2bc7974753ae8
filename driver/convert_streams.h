// The conversion of one design whose files are open: what follows the opens, shared by
// the batch, the fuzz target and the tests.
#pragma once

#include <string>

#include "driver/run_options.h"
#include "platform/files.h"
#include "tables/failure_lines.h"
#include "writers/console_sink.h"

// The open files of one conversion, and the TXT file that it opens itself.
struct OpenedConversion {
    FileStream& in;       // the HMP file, binary, at offset 0
    long inputSize;       // measured when it was opened; negative when that failed
    FileStream& mtf;      // the MTF file, text mode, still empty
    ConsoleSink& console; // the trace, the echo and the failure lines
    const RunOptions& options;
    const std::string& txtName; // with options.writeFluff: opened after the design is read
    FilesInUse inUse;           // what the TXT file must not be: the input, the MTF file
};

// The trace on the console, the fluff text with "/t", then the MTF file, and last the
// lines for a failed read or write. Closes `in` once the fluff text is read and `mtf`
// once it is written (a failed write may show only at the close); the console stays
// open. Where memory runs out, std::bad_alloc comes after a failure line for the MTF
// file when it is left open and unfinished.
void ConvertStreams(const OpenedConversion& files);

// Writes the failure line `line` on the console, on a line of its own: a line that the
// console left open (an echo that ended inside a line) is ended first, since glued to
// the end of the fluff text the failure would read as part of it, and whoever looks
// for whole lines would miss it. Then, with `console.errors`, the console is flushed
// (so that a terminal that shows both shows the lines in their order) and standard
// error gets `vorlis: "PATH": LINE`, with `: REASON` for an `error` other than 0. PATH
// is `shownFile`, the file whose open, read or write failed (one of the console's shown
// names), so that the user is told which file to look at; it needs no memory.
void PutFailureLine(ConsoleSink& console, FailureLine line, int error, const char* shownFile);
