#include <cstdio>
#include <new>

#include "driver/batch.h"
#include "driver/convert_streams.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "writers/output_failures.h"
#include "writers/write_fluff_text.h"

void ConvertFile(const char* path) {
    // Shown once: the failure lines on standard error name the file as its path line does.
    const std::string shownPath = DisplayForm(path);
    const FileConsole console = {ConsoleStream(), ErrorStream(), shownPath.c_str()};
    std::fprintf(console.stream, "<%s>\n", shownPath.c_str());
    const std::string mtfName = OutputName(path, ".MTF");
    const std::string txtName = OutputName(path, ".TXT");

    bool lineOpen = false; // the path line has ended its line
    InputFile input = OpenInput(path);
    if (!input.stream.IsOpen()) {
        PutFailureLine(console, "Input File Open Fail", input.error, lineOpen);
        return;
    }
    // Opening an output for writing empties it, so neither may be the input itself,
    // however it is spelt (a name ending in .MTF, a link, a second name of the file).
    // The one look at each name also tells how to open it.
    OutputFile mtfOutput = LookAtOutput(input, mtfName);
    OutputFile txtOutput = g_writeFluff ? LookAtOutput(input, txtName) : OutputFile{};
    if (mtfOutput.isInput || txtOutput.isInput) {
        const int error = mtfOutput.isInput ? mtfOutput.error : txtOutput.error;
        PutFailureLine(console, "Output File Is Input File", error, lineOpen);
        return;
    }
    std::FILE* out = OpenOutput(mtfName, mtfOutput);
    if (out == nullptr) {
        PutFailureLine(console, "Output File Open Fail", mtfOutput.error, lineOpen);
        return;
    }
    try {
        ConvertStreams({input.stream, input.size, mtfOutput.stream, console.stream, txtName,
                        txtOutput, console.errors, console.shownPath});
    } catch (const std::bad_alloc&) {
        // The conversion stopped where memory ran out, perhaps inside a line of the
        // trace. An MTF file still open is unfinished (the TXT file is closed before
        // anything that needs memory comes after its open): it must not pass for a
        // converted design. The batch ends with the caller's report of the cause.
        if (mtfOutput.stream.IsOpen()) {
            lineOpen = true;
            PutFailureLine(console, "Output File Write Fail", 0, lineOpen);
        }
        throw;
    }
}
