#include "hmp/byte_reader.h"

#include <cstring>

#include "platform/errors.h"

void NoteReadFailure(ByteReader& in, int error) {
    if (!in.failed) in.error = error;
    in.failed = true;
}

std::size_t ReadUpTo(ByteReader& in, void* out, std::size_t size) {
    const std::size_t got = std::fread(out, 1, size, in.stream);
    in.bytesRead += got;
    if (got == size) return got;
    // The reason is taken here, before any other call can change it.
    if (std::ferror(in.stream) != 0)
        NoteReadFailure(in, LastStreamError());
    else
        in.ended = true;
    return got;
}

void ReadBytes(ByteReader& in, void* out, std::size_t size) {
    const std::size_t got = ReadUpTo(in, out, size);
    std::memset(static_cast<char*>(out) + got, 0, size - got);
}

// A number whose bytes are only partly there keeps those it has as its low bytes.
std::uint16_t ReadU16(ByteReader& in) {
    std::uint8_t bytes[2];
    ReadBytes(in, bytes, sizeof bytes);
    return U16At(bytes);
}

void Skip(ByteReader& in, std::size_t size) {
    char scratch[4096];
    while (size > 0) {
        const std::size_t want = size < sizeof scratch ? size : sizeof scratch;
        const std::size_t got = ReadUpTo(in, scratch, want);
        if (got < want) return; // the file has ended: nothing left to pass over
        size -= got;
    }
}
