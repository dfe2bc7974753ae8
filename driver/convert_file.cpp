#include <cstdio>

#include "driver/batch.h"
#include "hmp/design_reader.h"
#include "platform/file_search.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"

namespace {

// Opening an output for writing empties it, so neither may be the input itself,
// however it is spelt (a name ending in .MTF, a link, a second name of the file).
bool OutputIsInput(std::FILE* in, const std::string& mtfName, const std::string& txtName) {
    return IsSameFile(in, mtfName) || (g_writeFluff && IsSameFile(in, txtName));
}

} // namespace

long MeasureSize(std::FILE* in) {
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    return size;
}

void ConvertFile(const char* path) {
    std::printf("<%s>\n", DisplayForm(path).c_str());
    const std::string mtfName = OutputName(path, ".MTF");
    const std::string txtName = OutputName(path, ".TXT");

    std::FILE* in = OpenInput(path);
    if (in == nullptr) {
        std::fputs("Input File Open Fail\n", stdout);
        return;
    }
    if (OutputIsInput(in, mtfName, txtName)) {
        std::fputs("Output File Is Input File\n", stdout);
        std::fclose(in);
        return;
    }
    std::FILE* out = OpenOutput(mtfName);
    if (out == nullptr) {
        std::fputs("Output File Open Fail\n", stdout);
        std::fclose(in);
        return;
    }
    const long inputSize = MeasureSize(in);

    MechDesign design{};
    ReadDesign(in, design, stdout);
    WriteFluffText(in, inputSize, txtName, stdout);
    std::fclose(in);

    WriteMtf(out, design);
    // A full disk must not pass for a finished file.
    // The C runtime of Windows reports a failed last flush through fflush only.
    bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (std::fclose(out) != 0) failed = true;
    if (failed) std::fputs("Output File Write Fail\n", stdout);
}
