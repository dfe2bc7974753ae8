// Takes any bytes as one HMP file and converts it the whole way, as the batch does
// with "/t", through the same conversion of opened streams: the reader with its trace,
// the fluff text, the MTF file and the failure lines. Everything stays in memory: the
// input is a read-only stream over the fuzzer's own bytes, and the console and the MTF
// file go to streams that drop what they are given, so an execution makes no system
// call but those that open, judge and close the TXT file (the fluff writer opens its
// file by name, here the null device). A crash, a sanitizer report, a slow input or
// a large allocation ends the run and keeps the input that caused it.
//
// The inputs are mutated by the structure-aware mutator in hmp_mutator.cpp.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>

#include "driver/convert_streams.h"

namespace {

constexpr const char* kNullDevice = "/dev/null";

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

// A stream whose writes all succeed and go nowhere: formatting still happens in
// full, as it would for the console, but no byte leaves the process.
ssize_t DropWrite(void*, const char*, std::size_t size) { return static_cast<ssize_t>(size); }

std::FILE* OpenSink() {
    cookie_io_functions_t functions{};
    functions.write = DropWrite;
    std::FILE* sink = fopencookie(nullptr, "w", functions);
    if (sink == nullptr) Fail("null stream");
    return sink;
}

std::FILE* console = nullptr; // the trace and the fluff echo, for the whole run

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    console = OpenSink();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The stream only reads ("rb"), so the fuzzer's bytes are never written to. An
    // empty input still needs a buffer to stand on.
    static std::uint8_t emptyInput;
    void* bytes = size > 0 ? const_cast<std::uint8_t*>(data) : &emptyInput;
    FileStream in(fmemopen(bytes, size, "rb"));
    if (!in.IsOpen()) Fail("fmemopen");
    // The size a batch measures at the input's end: that of the bytes themselves.
    const long inputSize = static_cast<long>(size);
    FileStream mtf(OpenSink()); // closed by the conversion, as an MTF file is

    static const std::string txtName = kNullDevice;
    // The null device: no regular file, so never one of the conversion's own.
    // As with "/t": the fluff text is read and written as well.
    static const RunOptions options{.writeFluff = true};
    ConsoleSink sink{console};
    ConvertStreams({in, inputSize, mtf, sink, options, txtName, {}});
    return 0;
}
