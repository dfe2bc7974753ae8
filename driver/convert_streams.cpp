#include "driver/convert_streams.h"

#include <new>

#include "hmp/design_reader.h"
#include "platform/errors.h"
#include "writers/output_failures.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"

namespace {

void ConvertOpened(const OpenedConversion& files) {
    const FileConsole& console = files.console;
    MechDesign design{};
    std::FILE* in = files.in.get();
    ReadDesign(in, design, console.stream);
    // The reader takes a failed read for the end of the file and goes on, and its
    // later reads fail alike, so the last call's reason is the read's, unless a failed
    // write to the console came after it.
    const bool designReadFailed = std::ferror(in) != 0;
    int readError = designReadFailed && std::ferror(console.stream) == 0 ? LastStreamError() : 0;
    const FluffOutcome fluff =
        WriteFluffText(in, files.inputSize, files.txtName, files.inUse, console);
    // The design and the fluff text may then lack what the file holds.
    const bool readFailed = files.inputSize < 0 || fluff.inputFailed || std::ferror(in) != 0;
    if (readError == 0) readError = fluff.inputError;
    files.in.Close(); // read to its end: not held open while the MTF file is written

    WriteMtf(files.mtf.get(), design);
    // A full disk must not pass for a finished file.
    int writeError = 0;
    const bool written = CloseAndCheck(files.mtf, writeError);
    bool lineOpen = fluff.echoLineOpen;
    if (readFailed) PutFailureLine(console, "Input File Read Fail", readError, lineOpen);
    if (!written) PutFailureLine(console, "Output File Write Fail", writeError, lineOpen);
}

} // namespace

void ConvertStreams(const OpenedConversion& files) {
    try {
        ConvertOpened(files);
    } catch (const std::bad_alloc&) {
        // The conversion stopped where memory ran out, perhaps inside a line of the
        // trace. An MTF file still open is unfinished (the TXT file is closed before
        // anything that needs memory comes after its open): it must not pass for a
        // converted design.
        if (files.mtf.IsOpen()) {
            bool lineOpen = true;
            PutFailureLine(files.console, "Output File Write Fail", 0, lineOpen);
        }
        throw;
    }
}
