#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"
#include "platform/posix_descriptors.h"

namespace {

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// A stream over a descriptor that was opened at offset 0 and is only read or only
// written from there on, as stdio's own would be, but made without a look at the
// descriptor's flags, and answering where it stands from what went through it, so that
// neither costs a system call per file.
// The offset type of the C library's seek callback: off64_t in glibc, off_t elsewhere.
template <typename Callback> struct SeekOffsetOf;
template <typename Offset> struct SeekOffsetOf<int (*)(void*, Offset*, int)> {
    using type = Offset;
};
using SeekOffset = SeekOffsetOf<cookie_seek_function_t*>::type;

struct Descriptor {
    int fd;
    SeekOffset position;
};

ssize_t ReadDescriptor(void* cookie, char* buffer, std::size_t size) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    const ssize_t got = read(descriptor->fd, buffer, size);
    if (got > 0) descriptor->position += got;
    return got;
}

// Every byte, or as many as went before a failure: stdio takes a short count for one.
ssize_t WriteDescriptor(void* cookie, const char* buffer, std::size_t size) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    const std::size_t done = WriteAll(descriptor->fd, buffer, size);
    descriptor->position += static_cast<SeekOffset>(done);
    return static_cast<ssize_t>(done);
}

int SeekDescriptor(void* cookie, SeekOffset* offset, int whence) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    if (whence == SEEK_CUR && *offset == 0) { // where it stands: known without asking
        *offset = descriptor->position;
        return 0;
    }
    const off_t to = lseek(descriptor->fd, static_cast<off_t>(*offset), whence);
    if (to < 0) return -1;
    descriptor->position = *offset = to;
    return 0;
}

int CloseDescriptor(void* cookie) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    const int closed = close(descriptor->fd);
    delete descriptor;
    return closed;
}

// What a stream over one of our descriptors needs of memory beyond the C library's
// own, taken before the file is opened: when memory has run out, std::bad_alloc comes
// before an output's name is created, not after.
using StreamCookie = std::unique_ptr<Descriptor>;
StreamCookie NewStreamCookie() { return std::make_unique<Descriptor>(); }

// A stream that owns `fd` (at offset 0), and `cookie`, from now on; null, with `fd`
// still open, when it cannot be made.
std::FILE* StreamOn(int fd, const char* mode, StreamCookie& cookie) {
    *cookie = Descriptor{fd, 0};
    std::FILE* stream = fopencookie(
        cookie.get(), mode, {ReadDescriptor, WriteDescriptor, SeekDescriptor, CloseDescriptor});
    if (stream != nullptr) cookie.release(); // CloseDescriptor deletes it
    return stream;
}

// Whether the opened output that `info` describes may be written: the one
// place where what was opened is judged. Only a regular file can be the input, the
// MTF file or the console's file; a FIFO or a device is written as it comes.
bool MayWriteTo(const struct stat& info, const FilesInUse& inUse, OutputFile& output) {
    return !S_ISREG(info.st_mode) || MayWriteOver(IdentityOf(info), inUse, output.isInput);
}

// The regular file that `fd`, standard output or error, writes to, if it is one.
std::optional<FileIdentity> ConsoleFileOf(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return IdentityOf(info);
}

} // namespace

const ConsoleFiles& ConsoleFilesOfRun() {
    static const ConsoleFiles console = {
        {ConsoleFileOf(STDOUT_FILENO), ConsoleFileOf(STDERR_FILENO)}};
    return console;
}

// O_NONBLOCK keeps the open itself from waiting for the other end of a FIFO; on the
// regular file that is all that is kept open it changes nothing. The one fstat tells
// the type, the identity and the size.
InputFile OpenInput(const std::string& path) {
    InputFile input;
    StreamCookie cookie = NewStreamCookie();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat info;
    std::FILE* stream = nullptr;
    if (fstat(fd, &info) != 0)
        input.error = errno;
    else if (S_ISREG(info.st_mode) && (stream = StreamOn(fd, "rb", cookie)) == nullptr)
        input.error = errno;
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
    return output;
}

// Neither O_TRUNC nor waiting: the open changes nothing of an existing file, and a FIFO
// that nobody reads fails (ENXIO) instead of holding up the batch. The one fstat then
// tells what was opened, and only a file that may be written is emptied, after its
// stream is made. O_NONBLOCK means nothing to a regular file; on a FIFO or a device it
// goes again, so that a write waits for the reader as usual. An opened file that cannot
// be told apart from the input counts as the input.
OutputFile OpenOutput(const std::string& path, const FilesInUse& inUse) {
    OutputFile output;
    StreamCookie cookie = NewStreamCookie();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        output.error = errno;
        // Nothing was opened, so nothing can be changed: a look at the name only tells
        // the input (read-only, say) from any other file that cannot be opened.
        struct stat info;
        output.isInput = stat(path.c_str(), &info) == 0 && inUse.input == IdentityOf(info);
        return output;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        output.error = errno;
        output.isInput = true;
        close(fd);
        return output;
    }
    if (!MayWriteTo(info, inUse, output)) {
        close(fd);
        return output;
    }
    // The descriptor's other status flags were not asked for: clearing them all clears
    // O_NONBLOCK alone.
    std::FILE* stream = nullptr;
    if (S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) == 0) stream = StreamOn(fd, "w", cookie);
    if (stream == nullptr) {
        output.error = errno;
        close(fd);
        return output;
    }
    FileStream opened(stream, BUFSIZ);
    if (S_ISREG(info.st_mode) && info.st_size > 0 && ftruncate(fd, 0) != 0) {
        output.error = errno;
        return output; // `opened` closes it, unchanged
    }
    if (S_ISREG(info.st_mode)) output.identity = IdentityOf(info);
    output.stream = std::move(opened);
    return output;
}

int LastStreamError() { return errno; }

std::string ErrorText(int error) { return std::strerror(error); }
