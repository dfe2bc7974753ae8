#include "hmp/byte_reader.h"

#include <cstring>

void ReadBytes(std::FILE* in, void* out, std::size_t size) {
    const std::size_t got = std::fread(out, 1, size, in);
    std::memset(static_cast<char*>(out) + got, 0, size - got);
}

// A number whose bytes are only partly there keeps those it has as its low bytes.
std::uint16_t ReadU16(std::FILE* in) {
    std::uint8_t bytes[2];
    ReadBytes(in, bytes, sizeof bytes);
    return U16At(bytes);
}

void Skip(std::FILE* in, std::size_t size) {
    char scratch[4096];
    while (size > 0) {
        const std::size_t want = size < sizeof scratch ? size : sizeof scratch;
        const std::size_t got = std::fread(scratch, 1, want, in);
        if (got < want) return; // the file has ended: nothing left to pass over
        size -= got;
    }
}
