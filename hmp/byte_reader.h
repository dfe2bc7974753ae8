// Little-endian reads over a binary stream that never stop: bytes past the end of the
// file read as zero, so a short file is decoded like any other. The reader keeps going
// after a failed read and remembers the first one, with its reason, so that a run of
// fields is read without a check after each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ByteReader {
    std::FILE* stream;           // binary, read from where it stands
    bool failed = false;         // a read failed (not merely met the end of the file)
    int error = 0;               // the first failure's reason (platform/errors.h), 0 for none
    bool ended = false;          // a read met the end of the file
    std::uint64_t bytesRead = 0; // the bytes that the reads got
};

// Marks `in` failed, keeping the reason of an earlier failure.
void NoteReadFailure(ByteReader& in, int error);

// Reads up to `size` bytes into `out` and returns how many the file had.
std::size_t ReadUpTo(ByteReader& in, void* out, std::size_t size);
// Fills `size` bytes of `out`; those the file does not have become zero.
void ReadBytes(ByteReader& in, void* out, std::size_t size);
std::uint16_t ReadU16(ByteReader& in);
// Passes over `size` bytes by reading them, so the stream never moves past its end.
void Skip(ByteReader& in, std::size_t size);

// The numbers inside a block that has already been read.
inline std::uint16_t U16At(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline std::uint32_t U32At(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}
