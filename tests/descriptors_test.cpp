// The descriptors the program is given and the ones it opens. Started with a standard
// descriptor closed (as cron or a service manager may start it), no input or output
// may take the console's number, or console text would be flushed into a file. An
// output that is a FIFO must not hold up the open, but its writes must then wait for a
// slow reader like any write. Built off Windows only: both are POSIX descriptor rules.

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/program.h"
#include "tests/support/outputs_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::TempDir;

// What a descriptor is: whether it is open, on which file, and for what.
struct DescriptorState {
    bool open = false;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t specialDevice = 0; // which device, for a device file
    int accessMode = -1;
};

DescriptorState StateOf(int fd) {
    DescriptorState state;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fstat(fd, &info) != 0) return state;
    return {true, info.st_dev, info.st_ino, S_ISCHR(info.st_mode) ? info.st_rdev : 0,
            flags & O_ACCMODE};
}

bool IsNullDevice(const DescriptorState& state) {
    struct stat null;
    return state.open && stat("/dev/null", &null) == 0 && state.specialDevice == null.st_rdev;
}

// The number that the next open takes; the same before and after means no descriptor
// was left open on the way.
int NextFreeDescriptor() {
    const int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

TEST(StandardDescriptors, EachClosedOneGetsTheNullDeviceAndTheOthersStay) {
    // Every set of closed descriptors, from 0 alone (bit 0) to all three.
    for (int closedSet = 1; closedSet < 8; ++closedSet) {
        SCOPED_TRACE(closedSet);
        DescriptorState before[3];
        DescriptorState after[3];
        int saved[3];
        const int freeBefore = NextFreeDescriptor();
        for (int fd = 0; fd < 3; ++fd) {
            before[fd] = StateOf(fd);
            saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
            ASSERT_GE(saved[fd], 10);
        }
        // Nothing may print while the console is away; the checks come after it is back.
        for (int fd = 0; fd < 3; ++fd)
            if (closedSet & (1 << fd)) close(fd);
        OpenClosedStandardDescriptors();
        for (int fd = 0; fd < 3; ++fd) after[fd] = StateOf(fd);
        for (int fd = 0; fd < 3; ++fd) {
            dup2(saved[fd], fd);
            close(saved[fd]);
        }

        EXPECT_EQ(NextFreeDescriptor(), freeBefore);
        for (int fd = 0; fd < 3; ++fd) {
            SCOPED_TRACE(fd);
            if (closedSet & (1 << fd)) {
                EXPECT_TRUE(IsNullDevice(after[fd]));
                // Standard input is read, the other two are written.
                EXPECT_NE(after[fd].accessMode, fd == 0 ? O_WRONLY : O_RDONLY);
            } else {
                EXPECT_TRUE(after[fd].open);
                EXPECT_EQ(after[fd].device, before[fd].device);
                EXPECT_EQ(after[fd].inode, before[fd].inode);
            }
        }
    }
}

constexpr int kCopies = 5;

std::string CopyName(int i) { return std::string(1, static_cast<char>('A' + i)); }

// The batch as cron would start it: the shell closes the descriptors that `closing`
// names before it starts the program on every copy, with "/t".
void ConvertCopiesWithClosed(const std::string& closing, const fs::path& dir) {
    Design design = Harrier();
    design.fluff = "Seen.\r\n";
    for (int i = 0; i < kCopies; ++i)
        test_files::WriteFile(dir / (CopyName(i) + ".HMP"), hmp_builder::BuildHmp(design));
    const std::string command =
        std::string("'") + test_files::VorlisPath() + "' /t '*.HMP' nothing.hmp " + closing;
    const test_files::RunResult run = test_files::RunProgram("/bin/sh", {"-c", command}, dir);
    EXPECT_EQ(run.status, 0);
}

// With a closed console each output is still exactly what the rules give, and holds
// no console text.
TEST(StandardDescriptors, ClosedConsoleTextNeverLandsInTheOutputs) {
    for (const char* closing : {"<&- >&-", "<&- >&- 2>&-", ">&-", "<&-", "2>&-"}) {
        SCOPED_TRACE(closing);
        TempDir dir;
        ConvertCopiesWithClosed(closing, dir.path);
        for (int i = 0; i < kCopies; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ReadFile(dir.path / (CopyName(i) + ".MTF")), HarrierMtf());
            // "Seen", the full stop, and the CR whose LF goes with it.
            EXPECT_EQ(ReadFile(dir.path / (CopyName(i) + ".TXT")), "Seen\n\n");
        }
    }
}

// As in a bare container: no /dev/null at all (an empty /dev, mounted in a mount
// namespace of the test's own, which needs root). The descriptors that the shell
// closes are held by something that no output can be, so the console's text lands in
// none of the outputs.
TEST(StandardDescriptors, WithoutANullDeviceConsoleTextNeverLandsInTheOutputs) {
    for (const char* closing : {"<&- >&- 2>&-", ">&-", "<&- >&-", "2>&-"}) {
        SCOPED_TRACE(closing);
        TempDir dir;
        Design design = Harrier();
        design.fluff = "Seen.\r\n";
        for (int i = 0; i < kCopies; ++i)
            test_files::WriteFile(dir.path / (CopyName(i) + ".HMP"), hmp_builder::BuildHmp(design));
        const std::string command = std::string("test ! -e /dev/null || exit 124; '") +
                                    test_files::VorlisPath() + "' /t '*.HMP' nothing.hmp " +
                                    closing;
        const int quiet = open("/dev/null", O_RDWR);
        ASSERT_GE(quiet, 0);
        const pid_t child = fork();
        if (child == 0) {
            for (int fd = 0; fd < 3; ++fd) dup2(quiet, fd);
            // Private first, so that nothing mounted here is seen outside.
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                _exit(125);
            if (mount("none", "/dev", "tmpfs", 0, nullptr) != 0 || chdir(dir.path.c_str()) != 0)
                _exit(126);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(quiet);
        int status = -1;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        if (WEXITSTATUS(status) == 125)
            GTEST_SKIP() << "no mount namespace of the test's own (it needs root): " << closing;
        ASSERT_EQ(WEXITSTATUS(status), 0) << "124: /dev/null was still there";
        for (int i = 0; i < kCopies; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ReadFile(dir.path / (CopyName(i) + ".MTF")), HarrierMtf());
            EXPECT_EQ(ReadFile(dir.path / (CopyName(i) + ".TXT")), "Seen\n\n");
        }
    }
}

// Reads the FIFO at `reader` (opened without waiting) slowly: not a byte until the pipe
// is full and a writer that does not wait has had time to fail, then everything up to
// the writer's close. Gives up after ten seconds without news.
std::string ReadSlowly(int reader) {
    std::string received;
#ifdef F_GETPIPE_SZ
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
#else
    const int capacity = 4096; // at least one page: a writer that does not wait fails soon
#endif
    int waiting = 0;
    for (int queued = 0; queued < capacity && waiting < 10000; ++waiting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ioctl(reader, FIONREAD, &queued) != 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char block[4096];
    pollfd ready{reader, POLLIN, 0};
    // Until a writer has come and gone the FIFO reports no end, only data.
    while (poll(&ready, 1, 10000) == 1) {
        const ssize_t got = read(reader, block, sizeof block);
        if (got == 0) break; // the writer has closed it
        if (got > 0) received.append(block, static_cast<std::size_t>(got));
    }
    return received;
}

TEST(FifoOutput, ASlowReaderGetsEveryByteOfTheText) {
    TempDir dir;
    // Four times the pipe's usual capacity of 64 KiB, ended by a CR LF.
    const std::string letters = test_files::Letters(256 * 1024);
    Design design = Harrier();
    design.fluff = letters + "\r\n";
    test_files::WriteFile(dir.path / kHarrierFile, hmp_builder::BuildHmp(design));
    const fs::path fifo = dir.path / "HARRIER.TXT";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Open before the program starts, so that its open finds a reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    std::string received;
    std::thread slowReader([&] { received = ReadSlowly(reader); });
    const test_files::RunResult run = test_files::RunVorlis({"/t", kHarrierFile}, dir.path);
    slowReader.join();
    close(reader);

    EXPECT_TRUE(received == letters + "\n") << "the FIFO got " << received.size() << " bytes";
    EXPECT_TRUE(run.output == ProgramConsoleOf(HarrierTrace() + letters + "\n"))
        << "console of " << run.output.size() << " bytes, no failure line expected";
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
    EXPECT_EQ(run.status, 0);
}

} // namespace
