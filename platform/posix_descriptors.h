// What the POSIX sources share about the descriptors under their own streams: the one
// loop that writes a whole buffer, for the files and the console alike.
#pragma once

#include <cstddef>

// Writes all `size` bytes of `bytes` to `fd`, again after a signal (EINTR) and, where
// the descriptor is non-blocking and cannot take more (a console pipe that a parent
// left so), once poll says that it can. Returns how many bytes went out: fewer than
// `size`, with errno set, when a write fails, as a closed pipe's or a full disk's does.
// A stream made with fopencookie takes that count from its write function as it is.
std::size_t WriteAll(int fd, const char* bytes, std::size_t size);
