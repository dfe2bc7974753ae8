#include <cstdio>
#include <string>

#include "driver/batch.h"
#include "driver/convert_streams.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "writers/output_failures.h"
#include "writers/write_fluff_text.h"

void ConvertFile(const std::string& directory, const std::string& name) {
    const std::string path = directory + name;
    // Shown once: the failure lines on standard error name the file as its path line does.
    const std::string shownPath = DisplayForm(path);
    const FileConsole console = {ConsoleStream(), ErrorStream(), shownPath.c_str()};
    std::fprintf(console.stream, "<%s>\n", shownPath.c_str());
    bool lineOpen = false; // the path line has ended its line
    // A listed name that no name of this system can hold is never opened: joined into a
    // path, it names another file. It fails as an input that cannot be opened.
    if (!IsSafeListedName(name)) {
        PutFailureLine(console, "Input File Open Fail", 0, lineOpen);
        return;
    }
    const std::string mtfName = OutputName(path, ".MTF");
    const std::string txtName = g_writeFluff ? OutputName(path, ".TXT") : std::string();

    InputFile input = OpenInput(path);
    if (!input.stream.IsOpen()) {
        PutFailureLine(console, "Input File Open Fail", input.error, lineOpen);
        return;
    }
    // An output is opened, and judged by what was opened, only when it is needed: the
    // MTF file right after the input, the TXT file by the fluff writer, after the read.
    // The TXT name is looked at before the MTF file is opened, so that an input whose
    // own TXT name it is (x.TXT) is skipped before anything is written.
    if (g_writeFluff) {
        const OutputFile txtLook = LookAtOutput(input, txtName);
        if (txtLook.isInput) {
            PutFailureLine(console, "Output File Is Input File", txtLook.error, lineOpen);
            return;
        }
    }
    const FilesInUse inUse{input.identity, std::nullopt};
    OutputFile mtf = OpenOutput(mtfName, inUse);
    if (!mtf.stream.IsOpen()) {
        PutFailureLine(console, mtf.isInput ? "Output File Is Input File" : "Output File Open Fail",
                       mtf.error, lineOpen);
        return;
    }
    ConvertStreams({input.stream, input.size, mtf.stream, console, txtName,
                    {input.identity, mtf.identity}});
}
