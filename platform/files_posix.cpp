#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// A name that was no special file when looked at is opened plainly. A FIFO or device
// is opened with O_NONBLOCK, so that the open fails (ENXIO) instead of waiting when
// nobody reads it; once it is open, the flag goes again, so that a write waits for the
// reader as usual.
std::FILE* OpenOutputStream(const std::string& path, bool isSpecial) {
    if (!isSpecial) return std::fopen(path.c_str(), "w");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno; // the caller reports the failed call's, not the close's
        close(fd);
        errno = error;
    }
    return file;
}

} // namespace

// O_NONBLOCK keeps the open itself from waiting for the other end of a FIFO; on the
// regular file that is all that is kept open it changes nothing. The one fstat tells
// the type, the identity and the size.
InputFile OpenInput(const std::string& path) {
    InputFile input;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat info;
    std::FILE* stream = nullptr;
    if (fstat(fd, &info) != 0) input.error = errno;
    else if (S_ISREG(info.st_mode) && (stream = fdopen(fd, "rb")) == nullptr) input.error = errno;
    if (stream == nullptr) {
        close(fd);
        return input;
    }
    input.identity = IdentityOf(info);
    // The end of an open regular file is where its size says: no seeking is needed.
    if (info.st_size <= LONG_MAX) input.size = static_cast<long>(info.st_size);
    input.stream = FileStream(stream, BUFSIZ);
    return input;
}

// A name that leads to no file cannot be the input. One that cannot be looked at for
// another reason cannot be told apart from it, and so counts as the input.
OutputFile LookAtOutput(const InputFile& input, const std::string& path) {
    OutputFile output;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        output.isInput =
            errno != ENOENT && errno != ENOTDIR && errno != ELOOP && errno != ENAMETOOLONG;
        if (output.isInput) output.error = errno;
        return output;
    }
    output.isInput = IdentityOf(info) == input.identity;
    output.isSpecial = !S_ISREG(info.st_mode);
    return output;
}

std::FILE* OpenOutput(const std::string& path, OutputFile& output) {
    output.stream = FileStream(OpenOutputStream(path, output.isSpecial), BUFSIZ);
    if (!output.stream.IsOpen()) output.error = errno;
    return output.stream.get();
}
