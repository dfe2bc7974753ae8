#include <cstdio>

#include "driver/batch.h"
#include "driver/convert_streams.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "writers/write_fluff_text.h"

void ConvertFile(const char* path) {
    std::printf("<%s>\n", DisplayForm(path).c_str());
    const std::string mtfName = OutputName(path, ".MTF");
    const std::string txtName = OutputName(path, ".TXT");

    InputFile input = OpenInput(path);
    std::FILE* in = input.stream.get();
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
        return;
    }
    std::FILE* out = OpenOutput(mtfName, mtfOutput);
    if (out == nullptr) {
        std::fputs("Output File Open Fail\n", stdout);
        return;
    }
    ConvertStreams({input.stream, input.size, mtfOutput.stream, stdout, txtName, txtOutput});
}
