#include <cstdio>
#include <string>

#include "driver/batch.h"
#include "driver/convert_streams.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program.h"

void ConvertFile(const std::string& directory, const std::string& name, const RunOptions& options) {
    const std::string path = directory + name;
    // Shown once: the failure lines on standard error name the file as its path line does.
    const std::string shownPath = DisplayForm(path);
    ConsoleSink console = {ConsoleStream(), ErrorStream(), shownPath.c_str()};
    std::fprintf(console.stream, "<%s>\n", shownPath.c_str());
    // A listed name that no name of this system can hold is never opened: joined into a
    // path, it names another file. It fails as an input that cannot be opened.
    if (!IsSafeListedName(name)) {
        PutFailureLine(console, InputOpenFail, 0, console.shownPath);
        return;
    }
    const std::string mtfName = OutputName(path, ".MTF");
    const std::string txtName = options.writeFluff ? OutputName(path, ".TXT") : std::string();
    // Their failure lines on standard error name them, and need no memory to be written.
    const std::string shownMtf = DisplayForm(mtfName);
    const std::string shownTxt = options.writeFluff ? DisplayForm(txtName) : std::string();
    console.shownMtf = shownMtf.c_str();
    console.shownTxt = shownTxt.c_str();

    InputFile input = OpenInput(path);
    if (!input.stream.IsOpen()) {
        PutFailureLine(console, InputOpenFail, input.error, console.shownPath);
        return;
    }
    // An output is opened, and judged by what was opened, only when it is needed: the
    // MTF file right after the input, the TXT file after the read.
    // The TXT name is looked at before the MTF file is opened, so that an input whose
    // own TXT name it is (x.TXT) is skipped before anything is written.
    if (options.writeFluff) {
        const OutputFile txtLook = LookAtOutput(input, txtName);
        if (txtLook.isInput) {
            PutFailureLine(console, OutputIsInput, txtLook.error, console.shownTxt);
            return;
        }
    }
    const FilesInUse inUse{input.identity, std::nullopt};
    OutputFile mtf = OpenOutput(mtfName, inUse);
    if (!mtf.stream.IsOpen()) {
        PutFailureLine(console, mtf.isInput ? OutputIsInput : OutputOpenFail, mtf.error,
                       console.shownMtf);
        return;
    }
    ConvertStreams({input.stream,
                    input.size,
                    mtf.stream,
                    console,
                    options,
                    txtName,
                    {input.identity, mtf.identity}});
}
