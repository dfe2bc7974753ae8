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
    if (!input.stream.IsOpen()) {
        std::fputs("Input File Open Fail\n", stdout);
        return;
    }
    // An output is opened, and judged by what was opened, only when it is needed: the
    // MTF file right after the input, the TXT file by the fluff writer, after the read.
    // The TXT name is looked at before the MTF file is opened, so that an input whose
    // own TXT name it is (x.TXT) is skipped before anything is written.
    if (g_writeFluff && LookAtOutput(input, txtName).isInput) {
        std::fputs("Output File Is Input File\n", stdout);
        return;
    }
    const FilesInUse inUse{input.identity, std::nullopt};
    OutputFile mtf = OpenOutput(mtfName, inUse);
    if (!mtf.stream.IsOpen()) {
        std::fputs(mtf.isInput ? "Output File Is Input File\n" : "Output File Open Fail\n", stdout);
        return;
    }
    ConvertStreams({input.stream, input.size, mtf.stream, stdout, txtName,
                    {input.identity, mtf.identity}});
}
