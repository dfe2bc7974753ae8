#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/batch.h"
#include "driver/convert_streams.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program.h"

std::string ShownInput(const BatchInputs& batch, std::size_t number) {
    for (const InputList& list : batch.lists)
        if (number >= list.begin && number < list.end)
            return ErrorForm(list.directory + batch.files[number].name);
    return ErrorForm(batch.files[number].name); // every file is in a list
}

void ConvertFile(const BatchInputs& batch, const InputList& list, std::size_t number,
                 const RunOptions& options, WrittenOutputs& written) {
    const std::string& name = batch.files[number].name;
    const std::string path = list.directory + name;
    // Made once: the path line shows the name as it is, standard error with what could
    // end its line or move the terminal escaped.
    const std::string shownPath = DisplayForm(path);
    const std::string errorPath = ErrorForm(path);
    ConsoleSink console = {ConsoleStream(), ErrorStream(), errorPath.c_str()};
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
    const std::string shownMtf = ErrorForm(mtfName);
    const std::string shownTxt = options.writeFluff ? ErrorForm(txtName) : std::string();
    console.shownMtf = shownMtf.c_str();
    console.shownTxt = shownTxt.c_str();

    InputFile input = OpenInput(path);
    if (!input.stream.IsOpen()) {
        PutFailureLine(console, InputOpenFail, input.error, console.shownPath);
        return;
    }
    // Standard output or error writes into it: read, it would grow as it is converted.
    if (ConsoleFilesOfRun().Holds(input.identity)) {
        PutFailureLine(console, InputOpenFail, 0, console.shownPath, "it is the console's file");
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
    const FilesInUse inUse{input.identity, std::nullopt, &written};
    OutputFile mtf = OpenOutput(mtfName, inUse);
    if (!mtf.stream.IsOpen()) {
        if (mtf.isInput)
            PutFailureLine(console, OutputIsInput, mtf.error, console.shownMtf);
        else
            PutOpenFailure(console, OutputOpenFail, mtf, console.shownMtf, &batch);
        return;
    }
    ConvertStreams({input.stream,
                    input.size,
                    mtf.stream,
                    console,
                    options,
                    txtName,
                    {input.identity, mtf.identity, &written},
                    number + 1 < batch.files.size() ? &written : nullptr,
                    // a batch holds far fewer names than 2^32 - 1: each takes memory
                    static_cast<std::uint32_t>(number),
                    &batch});
}
