#include "writers/write_fluff_text.h"

#include "hmp/byte_reader.h"

bool g_writeFluff = false;

namespace {

constexpr int kSkippedBytes = 9; // the start of the fluff section means nothing to us

// Every byte goes to the console first, then to the file, the same on both.
void Emit(int byte, std::FILE* console, std::FILE* txt) {
    std::putc(byte, console);
    std::putc(byte, txt);
}

} // namespace

void WriteFluffText(std::FILE* in, long inputSize, const std::string& txtName,
                    std::FILE* console) {
    if (!g_writeFluff) return;
    Skip(in, kSkippedBytes);

    // The read position is counted here rather than asked of the stream per byte.
    long position = std::ftell(in);
    auto readAhead = [&] {
        const int byte = std::getc(in);
        if (byte != EOF) ++position;
        return byte;
    };
    int ahead = readAhead();

    std::FILE* txt = std::fopen(txtName.c_str(), "w");
    if (txt == nullptr) return;
    // A byte is acted on only while the file holds at least one more after it. The
    // EOF test only matters for an input that shrinks while it is read.
    while (ahead != EOF && position < inputSize) {
        if (ahead == '\r') {
            readAhead(); // the byte after a CR is dropped, whatever it is
            Emit('\n', console, txt);
        } else if (ahead == '.') {
            Emit('\n', console, txt);
        } else {
            Emit(ahead, console, txt);
        }
        ahead = readAhead();
    }

    bool failed = std::ferror(txt) != 0;
    if (std::fclose(txt) != 0) failed = true;
    if (failed) std::fputs("Text File Write Fail\n", console);
}
