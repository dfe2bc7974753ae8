#include "platform/program.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// main's arguments are the bytes that were passed, which is what opens the files.
ProgramArguments ReadProgramArguments(int argc, char** argv) {
    ProgramArguments arguments;
    arguments.count = argc;
    arguments.values = argv;
    return arguments;
}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

// The lowest free number is the one an open takes, so each of 0, 1 and 2 that is
// closed gets /dev/null in turn, every lower one being open by then.
void OpenClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null < 0 || null == fd) continue; // without /dev/null nothing can be done
        dup2(null, fd);
        close(null);
    }
}
