#include "writers/write_fluff_text.h"

#include <algorithm>

#include "platform/errors.h"

namespace {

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

int WriteFluffText(ByteReader& in, std::int64_t inputSize, std::FILE* txt, ConsoleSink& console) {
    // A byte is acted on only while the file, as measured when it was opened, holds
    // at least one more after it: the last byte is never written. The reads began at
    // the file's first byte, so they tell where they stand.
    const auto position = static_cast<std::int64_t>(in.bytesRead);
    std::int64_t left = inputSize < 0 ? 0 : inputSize - 1 - position;
    bool dropNext = false;
    int txtError = 0;
    char bytes[4096];
    char text[sizeof bytes];
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof bytes));
        const std::size_t got = ReadUpTo(in, bytes, want);
        const std::size_t length = Translate(bytes, got, dropNext, text);
        // The same text on both, the console first.
        PutConsoleText(console, text, length);
        if (std::fwrite(text, 1, length, txt) < length && txtError == 0)
            txtError = LastStreamError();
        if (got < want) break; // the input has shrunk since it was measured, or failed
        left -= static_cast<std::int64_t>(got);
    }
    return txtError;
}
