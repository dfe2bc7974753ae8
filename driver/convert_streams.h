// The conversion of one design whose files are open: what follows the opens, shared by
// the batch, the fuzz target and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/run_options.h"
#include "platform/files.h"
#include "tables/failure_lines.h"
#include "writers/console_sink.h"

// The open files of one conversion, and the TXT file that it opens itself.
struct OpenedConversion {
    FileStream& in;         // the HMP file, binary, at offset 0
    std::int64_t inputSize; // measured when it was opened; negative when that failed
    FileStream& mtf;        // the MTF file, text mode, still empty
    ConsoleSink& console;   // the trace, the echo and the failure lines
    const RunOptions& options;
    const std::string& txtName; // with options.writeFluff: opened after the design is read
    FilesInUse inUse;           // what the TXT file must not be: the input, the MTF file
    // Where the batch keeps the outputs it wrote, each with the number of its input
    // among the batch's files (this one's is `inputNumber`); null where nothing is kept.
    WrittenOutputs* written = nullptr;
    std::uint32_t inputNumber = 0;
    const BatchInputs* batch = nullptr; // names the inputs that the numbers stand for
};

// The trace on the console, the fluff text with "/t", then the MTF file, and last the
// lines for a failed read or write. Closes `in` once the fluff text is read and `mtf`
// once it is written (a failed write may show only at the close); the console stays
// open. Each output written whole that is a regular file joins `written`. An input
// that ends before the size measured at its open has shrunk while it was read: its
// design is not what the file held, and it fails as a read does. Where memory runs out,
// std::bad_alloc comes after a failure line for the MTF file when it is left open and unfinished.
void ConvertStreams(const OpenedConversion& files);

// Writes the failure line `line` on the console, on a line of its own: a line that the
// console left open (an echo that ended inside a line) is ended first, since glued to
// the end of the fluff text the failure would read as part of it, and whoever looks
// for whole lines would miss it. Then, with `console.errors`, the console is flushed
// (so that a terminal that shows both shows the lines in their order) and standard
// error gets `vorlis: "PATH": LINE`, with `: REASON` for an `error` other than 0. PATH
// is `shownFile`, the file whose open, read or write failed (one of the console's shown
// names), so that the user is told which file to look at; it needs no memory. A
// refusal of the program's own gives its `ownReason` in place of the system's, followed
// by `quoted` in double quotes when there is one.
void PutFailureLine(ConsoleSink& console, FailureLine line, int error, const char* shownFile,
                    const char* ownReason = nullptr, const char* quoted = nullptr);

// The failure line `line` for an output that OpenOutput refused or could not open: its
// system reason, or that the batch has written it already (for the input of `batch`
// that it names).
void PutOpenFailure(ConsoleSink& console, FailureLine line, const OutputFile& output,
                    const char* shownFile, const BatchInputs* batch);
