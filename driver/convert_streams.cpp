#include "driver/convert_streams.h"

#include "hmp/design_reader.h"
#include "writers/output_failures.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"

void ConvertStreams(const OpenedConversion& files) {
    MechDesign design{};
    std::FILE* in = files.in.get();
    ReadDesign(in, design, files.console);
    const FluffOutcome fluff =
        WriteFluffText(in, files.inputSize, files.txtName, files.inUse, files.console);
    // The reader takes a failed read for the end of the file and goes on: the design
    // and the fluff text may then lack what the file holds.
    const bool readFailed = files.inputSize < 0 || fluff.inputFailed || std::ferror(in) != 0;
    files.in.Close(); // read to its end: not held open while the MTF file is written

    WriteMtf(files.mtf.get(), design);
    // A full disk must not pass for a finished file.
    const bool written = CloseAndCheck(files.mtf);
    bool lineOpen = fluff.echoLineOpen;
    if (readFailed) PutFailureLine(files.console, "Input File Read Fail\n", lineOpen);
    if (!written) PutFailureLine(files.console, "Output File Write Fail\n", lineOpen);
}
