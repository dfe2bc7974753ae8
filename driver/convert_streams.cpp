#include "driver/convert_streams.h"

#include <memory>
#include <new>

#include "hmp/design_reader.h"
#include "platform/errors.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"
#include "writers/write_summary.h"

namespace {

// A written output joins those that the batch keeps, so that no later design writes it
// again.
void Remember(const OpenedConversion& files, const std::optional<FileIdentity>& identity) {
    if (files.written != nullptr && identity.has_value())
        files.written->Add(*identity, files.inputNumber);
}

// The TXT file: opened once the design is read, unless it is a file in use or the
// console's; reported where the echo would begin when it cannot be, and after the echo
// when a write of it failed. Closed before anything that needs memory comes after it.
void ConvertFluffText(ByteReader& in, const OpenedConversion& files) {
    PassFluffHeader(in);
    OutputFile txt = OpenOutput(files.txtName, files.inUse);
    if (!txt.stream.IsOpen()) {
        PutOpenFailure(files.console, TextOpenFail, txt, files.console.shownTxt, files.batch);
        return;
    }
    int txtError = WriteFluffText(in, files.inputSize, txt.stream.get(), files.console);
    if (!CloseAndCheck(txt.stream, txtError)) {
        PutFailureLine(files.console, TextWriteFail, txtError, files.console.shownTxt);
        return;
    }
    Remember(files, txt.identity);
}

// What standard error alone says of a design that the file did not hold whole, or
// whose codes name nothing: the console shows the design as it was read, and gets
// nothing more. A read that failed has its failure line instead of the first.
void PutWarnings(ConsoleSink& console, const ByteReader& in, const MechDesign& design,
                 bool shrank) {
    const bool cutShort = in.ended && !in.failed && !shrank;
    if (console.errors == nullptr || (!cutShort && design.unnamedCodes == 0)) return;
    std::fflush(console.stream); // so that a terminal that shows both shows them in order
    if (cutShort)
        std::fprintf(console.errors,
                     "vorlis: \"%s\": warning: the file ends after %llu bytes; the fields after "
                     "it read as zero\n",
                     console.shownPath, static_cast<unsigned long long>(in.bytesRead));
    if (design.unnamedCodes == 1)
        std::fprintf(console.errors, "vorlis: \"%s\": warning: 1 code without a name\n",
                     console.shownPath);
    else if (design.unnamedCodes > 1)
        std::fprintf(console.errors, "vorlis: \"%s\": warning: %lu codes without a name\n",
                     console.shownPath, static_cast<unsigned long>(design.unnamedCodes));
}

// The file ended before the size that it had when it was opened.
bool Shrank(const ByteReader& in, std::int64_t inputSize) {
    return in.ended && inputSize >= 0 && in.bytesRead < static_cast<std::uint64_t>(inputSize);
}

void ConvertOpened(const OpenedConversion& files) {
    ByteReader in{files.in.get()};
    // Too large for every platform's stack, with the texts of its weapons.
    const auto design = std::make_unique<MechDesign>();
    ReadDesign(in, *design, files.console.stream);
    PutWarnings(files.console, in, *design, Shrank(in, files.inputSize));
    if (files.options.writeFluff) ConvertFluffText(in, files);
    // The design and the fluff text may then lack what the file holds.
    const bool shrank = Shrank(in, files.inputSize);
    const bool readFailed = files.inputSize < 0 || in.failed || shrank;
    files.in.Close(); // read to its end: not held open while the MTF file is written

    WriteMtf(files.mtf.get(), *design);
    // A full disk must not pass for a finished file.
    int writeError = 0;
    const bool written = CloseAndCheck(files.mtf, writeError);
    ConsoleSink& console = files.console;
    if (shrank && !in.failed)
        PutFailureLine(console, InputReadFail, 0, console.shownPath,
                       "the file shrank while it was read");
    else if (readFailed)
        PutFailureLine(console, InputReadFail, in.error, console.shownPath);
    if (written)
        Remember(files, files.inUse.mtf);
    else
        PutFailureLine(console, OutputWriteFail, writeError, console.shownMtf);
    if (files.options.summaries != nullptr) WriteSummaryJson(files.options.summaries, *design);
}

} // namespace

void ConvertStreams(const OpenedConversion& files) {
    try {
        ConvertOpened(files);
    } catch (const std::bad_alloc&) {
        // The conversion stopped where memory ran out, perhaps inside a line of the
        // trace. An MTF file still open is unfinished: it must not pass for a
        // converted design.
        if (files.mtf.IsOpen()) {
            files.console.lineOpen = true;
            PutFailureLine(files.console, OutputWriteFail, 0, files.console.shownMtf);
        }
        throw;
    }
}

namespace {

// The line on the console; true when standard error is to have it too.
bool PutConsoleLine(ConsoleSink& console, const char* text) {
    if (console.lineOpen) std::fputc('\n', console.stream);
    std::fputs(text, console.stream);
    std::fputc('\n', console.stream);
    console.lineOpen = false;
    if (console.errors == nullptr) return false;
    std::fflush(console.stream);
    return true;
}

void PutErrorLine(std::FILE* errors, const char* shownPath, const char* text, int error,
                  const char* ownReason, const char* quoted) {
    if (ownReason != nullptr && quoted != nullptr) {
        std::fprintf(errors, "vorlis: \"%s\": %s: %s \"%s\"\n", shownPath, text, ownReason, quoted);
        return;
    }
    if (ownReason != nullptr) {
        std::fprintf(errors, "vorlis: \"%s\": %s: %s\n", shownPath, text, ownReason);
        return;
    }
    if (error == 0) {
        std::fprintf(errors, "vorlis: \"%s\": %s\n", shownPath, text);
        return;
    }
    std::fprintf(errors, "vorlis: \"%s\": %s: %s\n", shownPath, text, ErrorText(error).c_str());
}

} // namespace

void PutFailureLine(ConsoleSink& console, FailureLine line, int error, const char* shownFile,
                    const char* ownReason, const char* quoted) {
    const char* text = FailureText(line);
    if (PutConsoleLine(console, text))
        PutErrorLine(console.errors, shownFile, text, error, ownReason, quoted);
}

void PutOpenFailure(ConsoleSink& console, FailureLine line, const OutputFile& output,
                    const char* shownFile, const BatchInputs* batch) {
    if (output.writtenFor.has_value() && batch != nullptr)
        PutFailureLine(console, line, 0, shownFile, "written already for",
                       ShownInput(*batch, *output.writtenFor).c_str());
    else
        PutFailureLine(console, line, output.error, shownFile);
}
