#include "writers/write_fluff_text.h"

#include <algorithm>

#include "hmp/byte_reader.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "writers/output_failures.h"

bool g_writeFluff = false;

namespace {

constexpr int kSkippedBytes = 9; // the start of the fluff section means nothing to us

// Turns `size` bytes of fluff text into what is written for them: each CR and the
// byte after it, and each full stop, become a line end. `dropNext` carries a CR's
// byte over into the next block. Returns the number of bytes put into `text`.
std::size_t Translate(const char* bytes, std::size_t size, bool& dropNext, char* text) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char byte = bytes[i];
        if (dropNext) {
            dropNext = false; // the byte after a CR is dropped, whatever it is
        } else if (byte == '\r') {
            dropNext = true;
            text[length++] = '\n';
        } else {
            text[length++] = byte == '.' ? '\n' : byte;
        }
    }
    return length;
}

} // namespace

FluffOutcome WriteFluffText(std::FILE* in, long inputSize, const std::string& txtName,
                            const FilesInUse& inUse, const FileConsole& console) {
    FluffOutcome outcome{};
    if (!g_writeFluff) return outcome;
    Skip(in, kSkippedBytes);
    OutputFile txtOutput = OpenOutput(txtName, inUse);
    std::FILE* txt = txtOutput.stream.get();
    if (txt == nullptr) {
        // Where the echo would have begun: the trace's last byte is a line end.
        bool lineOpen = false;
        PutFailureLine(console, "Text File Open Fail", txtOutput.error, lineOpen);
        return outcome;
    }

    // A byte is acted on only while the file, as measured when it was opened, holds
    // at least one more after it: the last byte is never written. Without a position
    // (or a size) nothing is known to be fluff text, and nothing is written.
    const long position = std::ftell(in);
    if (position < 0) outcome.inputError = LastStreamError();
    outcome.inputFailed = position < 0 || inputSize < 0;
    long left = outcome.inputFailed ? 0 : inputSize - 1 - position;
    bool dropNext = false;
    int txtError = 0;
    char bytes[4096];
    char text[sizeof bytes];
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<long>(left, sizeof bytes));
        const std::size_t got = std::fread(bytes, 1, want, in);
        // Each failure's reason is taken where it comes: the writes after it may fail too.
        const int readError = got < want && std::ferror(in) != 0 ? LastStreamError() : 0;
        const std::size_t length = Translate(bytes, got, dropNext, text);
        // The same text on both, the console first.
        std::fwrite(text, 1, length, console.stream);
        if (std::fwrite(text, 1, length, txt) < length && txtError == 0)
            txtError = LastStreamError();
        if (length > 0) outcome.echoLineOpen = text[length - 1] != '\n';
        if (got < want) { // the input has shrunk since it was measured, or failed
            outcome.inputError = readError;
            break;
        }
        left -= static_cast<long>(got);
    }

    if (!CloseAndCheck(txtOutput.stream, txtError))
        PutFailureLine(console, "Text File Write Fail", txtError, outcome.echoLineOpen);
    return outcome;
}
