// Little-endian reads over a binary stream that never fail: bytes past the end of
// the file read as zero, so a short file is decoded like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Fills `size` bytes of `out`; those the file does not have become zero.
void ReadBytes(std::FILE* in, void* out, std::size_t size);
std::uint16_t ReadU16(std::FILE* in);
// Passes over `size` bytes by reading them, so the stream never moves past its end.
void Skip(std::FILE* in, std::size_t size);

// The numbers inside a block that has already been read.
inline std::uint16_t U16At(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline std::uint32_t U32At(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}
