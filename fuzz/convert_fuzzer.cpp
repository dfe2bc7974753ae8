// Takes any bytes as one HMP file and converts it the whole way, as the batch does
// with "/t": the reader with its trace, the fluff text and the MTF file, each on a
// real stream. The input goes through a file of its own, opened "rb" like any input;
// the console, the TXT file and the MTF file go to the null device. A crash, a
// sanitizer report, a slow input or a large allocation ends the run and keeps the
// input that caused it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "driver/batch.h"
#include "hmp/design_reader.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"

namespace {

constexpr const char* kNullDevice = "/dev/null";

struct FuzzFiles {
    std::string inputPath; // rewritten with every input
    std::FILE* console = nullptr;
};
FuzzFiles files;

void RemoveInputFile() { std::remove(files.inputPath.c_str()); }

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

void WriteInputFile(const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(files.inputPath.c_str(), "wb");
    if (out == nullptr) Fail("fuzz input file");
    if (size > 0 && std::fwrite(data, 1, size, out) != size) Fail("fuzz input file");
    if (std::fclose(out) != 0) Fail("fuzz input file");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char path[] = "/tmp/vorlis-fuzz-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0) Fail("mkstemp");
    close(descriptor);
    files.inputPath = path;
    std::atexit(RemoveInputFile);

    files.console = std::fopen(kNullDevice, "w");
    if (files.console == nullptr) Fail(kNullDevice);
    g_writeFluff = true; // as with "/t": the fluff text is read and written as well
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInputFile(data, size);
    std::FILE* in = std::fopen(files.inputPath.c_str(), "rb");
    if (in == nullptr) Fail("fuzz input file");
    std::FILE* mtf = std::fopen(kNullDevice, "w");
    if (mtf == nullptr) Fail(kNullDevice);
    const long inputSize = MeasureSize(in);

    MechDesign design{};
    ReadDesign(in, design, files.console);
    OutputFile txt; // the null device: no FIFO, and never the input
    WriteFluffText(in, inputSize, kNullDevice, txt, files.console);
    std::fclose(in);
    WriteMtf(mtf, design);
    std::fclose(mtf);
    return 0;
}
