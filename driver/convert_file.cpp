#include <cstdio>

#include "driver/batch.h"
#include "hmp/design_reader.h"
#include "platform/file_search.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"

long MeasureSize(std::FILE* in) {
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    return size;
}

void ConvertFile(const char* path) {
    std::printf("<%s>\n", path);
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
    WriteFluffText(in, inputSize, txtName, txtOutput, stdout);
    std::fclose(in);

    WriteMtf(out, design);
    // A full disk must not pass for a finished file.
    bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0) failed = true;
    if (failed) std::fputs("Output File Write Fail\n", stdout);
}
