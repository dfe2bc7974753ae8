// A console that is non-blocking, as some parent programs leave a pipe, with a reader
// slower than the program: every byte of standard output and standard error arrives,
// in order, and the descriptors' flags, which the parent shares, are as the parent set
// them afterwards. Built off Windows only: O_NONBLOCK is a POSIX descriptor flag.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_run.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::TempDir;

const std::vector<std::string> kNames = {"A", "B", "C", "D"};

// Each echo is larger than a pipe's usual 64 KiB, so the program meets a full pipe
// again and again while the reader dawdles.
std::string FluffOf(const std::string& name) { return name + test_files::Letters(150 * 1024); }

// Four designs with long fluff texts; B's MTF name is a folder, so B gets a failure
// line on both consoles.
void WriteBatch(const fs::path& dir) {
    for (const std::string& name : kNames) {
        hmp_builder::Design d;
        d.mechName = "Mech " + name;
        d.slots = hmp_builder::BipedSlots();
        d.fluff = FluffOf(name) + "\r\n";
        test_files::WriteFile(dir / (name + ".HMP"), hmp_builder::BuildHmp(d));
    }
    fs::create_directory(dir / "B.MTF");
}

// Reads `reader` (non-blocking) slowly: nothing for a while, so that the pipe fills
// and the program's writes would block, then a block at a time with pauses, until
// `writerGone` is set and nothing is left.
std::string ReadSlowly(int reader, const std::atomic<bool>& writerGone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string received;
    char block[4096];
    for (;;) {
        const bool gone = writerGone.load();
        const ssize_t got = read(reader, block, sizeof block);
        if (got > 0) {
            received.append(block, static_cast<std::size_t>(got));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            continue;
        }
        if (got < 0 && errno == EAGAIN && !gone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        return received; // empty after the program ended, or a failed read
    }
}

struct NonBlockingRun {
    std::string output;
    std::string errors;
    int waitStatus = -1;
    bool outputStillNonBlocking = false;
    bool errorsStillNonBlocking = false;
};

// Runs vorlis with `args` in `dir`, its standard output and error two pipes whose
// write ends this process makes non-blocking (the flag belongs to the pipe's open
// file, which the program shares) and keeps, as a parent does.
NonBlockingRun RunWithNonBlockingConsoles(const std::vector<std::string>& args,
                                          const fs::path& dir) {
    NonBlockingRun run;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    for (const int end : {out[0], out[1], err[0], err[1]})
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (const int end : {out[0], out[1], err[0], err[1]}) close(end);
        child_run::ExecVorlisIn(dir, args);
    }
    std::atomic<bool> gone{false};
    std::thread outputReader([&] { run.output = ReadSlowly(out[0], gone); });
    std::thread errorReader([&] { run.errors = ReadSlowly(err[0], gone); });
    waitpid(child, &run.waitStatus, 0);
    gone = true;
    outputReader.join();
    errorReader.join();
    run.outputStillNonBlocking = (fcntl(out[1], F_GETFL) & O_NONBLOCK) != 0;
    run.errorsStillNonBlocking = (fcntl(err[1], F_GETFL) & O_NONBLOCK) != 0;
    for (const int end : {out[0], out[1], err[0], err[1]}) close(end);
    return run;
}

// Names that find nothing, each a line on standard error: together more than a pipe
// holds, so that standard error fills too.
std::vector<std::string> MissingNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back("missing" + std::to_string(i));
    return names;
}

std::string NoFileMatchesEach(const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names) lines += "vorlis: no file matches \"" + name + "\"\n";
    return lines;
}

TEST(NonBlockingConsole, ASlowReaderGetsEveryByte) {
    const std::vector<std::string> missing = MissingNames();
    for (const bool fluff : {true, false}) {
        SCOPED_TRACE(fluff ? "with /t" : "without /t");
        // The joined arguments find nothing, so each is a filespec of its own.
        std::vector<std::string> args =
            fluff ? std::vector<std::string>{"/t", "*.HMP"} : std::vector<std::string>{"*.HMP"};
        args.insert(args.end(), missing.begin(), missing.end());
        // The same batch with consoles that block, as the bytes that must arrive.
        TempDir reference;
        WriteBatch(reference.path);
        const test_files::RunResult expected = test_files::RunVorlis(args, reference.path);

        TempDir dir;
        WriteBatch(dir.path);
        const NonBlockingRun run = RunWithNonBlockingConsoles(args, dir.path);
        ASSERT_TRUE(WIFEXITED(run.waitStatus));
        EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0);
        // Compared as a whole, not printed: the console is over half a megabyte.
        EXPECT_TRUE(run.output == expected.output)
            << "standard output got " << run.output.size() << " of " << expected.output.size()
            << " bytes";
        EXPECT_TRUE(run.errors == expected.errors);
        // What the rules say of it: every path line, B's failure on both consoles.
        EXPECT_EQ(test_files::PathLines(run.output),
                  (std::vector<std::string>{"<A.HMP>", "<B.HMP>", "<C.HMP>", "<D.HMP>"}));
        EXPECT_NE(run.output.find("<B.HMP>\nOutput File Open Fail\n<C.HMP>\n"), std::string::npos);
        EXPECT_TRUE(run.errors == "vorlis: \"B.MTF\": Output File Open Fail: " +
                                      std::string(std::strerror(EISDIR)) + "\n" +
                                      NoFileMatchesEach(missing))
            << "standard error got " << run.errors.size() << " bytes";
        if (fluff) {
            EXPECT_NE(run.output.find(FluffOf("D") + "\n"), std::string::npos)
                << "the last echo arrived whole";
        }
        // The parent's flags are left as they were.
        EXPECT_TRUE(run.outputStillNonBlocking);
        EXPECT_TRUE(run.errorsStillNonBlocking);
        for (const std::string name : {"A", "C", "D"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(ReadFile(dir.path / (name + ".MTF")),
                      ReadFile(reference.path / (name + ".MTF")));
            EXPECT_TRUE(test_files::StartsWith(ReadFile(dir.path / (name + ".MTF")),
                                               "Version:1.0\nMech " + name + "\n"));
        }
    }
}

} // namespace
