#include "platform/program.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_descriptors.h"

std::size_t WriteAll(int fd, const char* bytes, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t done = write(fd, bytes + written, size - written);
        if (done > 0) {
            written += static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready = {fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        break;
    }
    return written;
}

namespace {

// The console's writes: all of them, also to a full non-blocking pipe.
ssize_t WriteConsole(void* cookie, const char* bytes, std::size_t size) {
    return static_cast<ssize_t>(WriteAll(*static_cast<const int*>(cookie), bytes, size));
}

// The console's buffer, sized as the C runtime sizes stdout's, so that the console gets
// the writes that stdout would make: one per line on a terminal only. Static: the
// console must not depend on memory being left.
char consoleBuffer[BUFSIZ];

// A stream over `descriptor` that writes through WriteConsole (fopencookie, which the
// GNU C library and musl have); with `buffered` the console's buffer, else none. The C
// runtime's own stream where one cannot be made.
std::FILE* ConsoleOver(const int& descriptor, bool buffered, std::FILE* fallback) {
    const cookie_io_functions_t functions = {nullptr, WriteConsole, nullptr, nullptr};
    std::FILE* stream = fopencookie(const_cast<int*>(&descriptor), "w", functions);
    if (stream == nullptr) return fallback;
    if (!buffered) {
        std::setvbuf(stream, nullptr, _IONBF, 0);
        return stream;
    }
    // As the C runtime sizes stdout's buffer: the block size where it is smaller than
    // BUFSIZ; by line on a terminal.
    struct stat info;
    std::size_t size = BUFSIZ;
    int mode = _IOFBF;
    if (fstat(descriptor, &info) == 0) {
        if (info.st_blksize > 0 && info.st_blksize < BUFSIZ)
            size = static_cast<std::size_t>(info.st_blksize);
        if (S_ISCHR(info.st_mode) && isatty(descriptor)) mode = _IOLBF;
    }
    std::setvbuf(stream, consoleBuffer, mode, size);
    return stream;
}

const int kOutputDescriptor = STDOUT_FILENO;
const int kErrorDescriptor = STDERR_FILENO;

} // namespace

std::FILE* ConsoleStream() {
    static std::FILE* const stream = ConsoleOver(kOutputDescriptor, true, stdout);
    return stream;
}

std::FILE* ErrorStream() {
    static std::FILE* const stream = ConsoleOver(kErrorDescriptor, false, stderr);
    return stream;
}

// main's arguments are the bytes that were passed, which is what opens the files.
ProgramArguments ReadProgramArguments(int argc, char** argv) {
    ProgramArguments arguments;
    arguments.count = argc;
    arguments.values = argv;
    return arguments;
}

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// An end of a pipe whose other end is closed at once: reads of it end at once, writes
// to it fail (SIGPIPE is ignored), and no file that the program opens can be it.
int DeadPipeEnd(bool forReading) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const int kept = forReading ? ends[0] : ends[1];
    close(forReading ? ends[1] : ends[0]);
    return kept;
}

} // namespace

// The lowest free number is the one an open takes, so each of 0, 1 and 2 that is
// closed gets /dev/null (or a dead pipe's end) in turn, every lower one being open by
// then; a pipe's other end may take a higher number, and is closed.
void OpenClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const bool forReading = fd == STDIN_FILENO;
        int null = open("/dev/null", (forReading ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (null < 0) null = DeadPipeEnd(forReading);
        if (null < 0 || null == fd) continue; // nothing could be opened
        dup2(null, fd);
        close(null);
    }
}
