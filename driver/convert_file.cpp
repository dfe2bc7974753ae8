#include <cstdio>

#include "driver/batch.h"
#include "hmp/design_reader.h"
#include "platform/file_search.h"
#include "writers/output_failures.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"

void ConvertFile(const char* path) {
    std::printf("<%s>\n", DisplayForm(path).c_str());
    const std::string mtfName = OutputName(path, ".MTF");
    const std::string txtName = OutputName(path, ".TXT");

    InputFile input = OpenInput(path);
    std::FILE* in = input.stream;
    if (in == nullptr) {
        std::fputs("Input File Open Fail\n", stdout);
        return;
    }
    // Opening an output for writing empties it, so neither may be the input itself,
    // however it is spelt (a name ending in .MTF, a link, a second name of the file).
    // The one look at each name also tells how to open it.
    OutputFile mtfOutput = LookAtOutput(input, mtfName);
    OutputFile txtOutput = g_writeFluff ? LookAtOutput(input, txtName) : OutputFile{};
    if (mtfOutput.isInput || txtOutput.isInput) {
        std::fputs("Output File Is Input File\n", stdout);
        std::fclose(in);
        return;
    }
    std::FILE* out = OpenOutput(mtfName, mtfOutput);
    if (out == nullptr) {
        std::fputs("Output File Open Fail\n", stdout);
        std::fclose(in);
        return;
    }
    const long inputSize = input.size; // measured when the input was opened

    MechDesign design{};
    ReadDesign(in, design, stdout);
    const FluffOutcome outcome = WriteFluffText(in, inputSize, txtName, txtOutput, stdout);
    // The reader takes a failed read for the end of the file and goes on: the design
    // and the fluff text may then lack what the file holds.
    const bool readFailed = inputSize < 0 || outcome.inputFailed || std::ferror(in) != 0;
    std::fclose(in);

    WriteMtf(out, design);
    // A full disk must not pass for a finished file.
    const bool written = CloseAndCheck(out);
    bool lineOpen = outcome.echoLineOpen;
    if (readFailed) PutFailureLine(stdout, "Input File Read Fail\n", lineOpen);
    if (!written) PutFailureLine(stdout, "Output File Write Fail\n", lineOpen);
}
