// A run of a program in a process of its own, off Windows, with its console in files and
// a time limit, for the tests that start the program under strace or give it a console
// of their own making.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace child_run {

struct ChildRun {
    bool timedOut = false;
    int waitStatus = -1; // as waitpid gives it
    std::string console;
    std::string errors;
};

struct ChildOptions {
    // Where standard output goes, created or emptied as a shell's `>` does; beside the
    // directory (and removed afterwards) when empty.
    std::filesystem::path consoleFile;
    // Where standard error goes, likewise.
    std::filesystem::path errorsFile;
    std::chrono::seconds limit = std::chrono::seconds(20);
    // Called over and over, about every half millisecond, while the child runs: a
    // helper's moves that must come while the program is at work.
    std::function<void()> whileRunning;
    // Called in the child once its standard descriptors and directory are set, just
    // before it becomes the program: what the child must be first (another user, say).
    // When it returns false the child ends with status 125 instead.
    std::function<bool()> inChild;
};

// Runs `argv` (the program's path first) in `dir`, with standard input from the null
// device, killing it and everything it started after the time limit.
ChildRun RunInDirectory(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                        const ChildOptions& options = {});

// In a child just forked, whose standard descriptors are set: goes to `dir` and becomes
// vorlis with `args`, with SIGPIPE as a shell leaves it; ends with status 126 or 127
// when it cannot.
[[noreturn]] void ExecVorlisIn(const std::filesystem::path& dir,
                               const std::vector<std::string>& args);

// Whether the run ended by itself with status 0; says why not otherwise.
inline void ExpectEndedWell(const ChildRun& run) {
    EXPECT_FALSE(run.timedOut) << "hung";
    ASSERT_FALSE(WIFSIGNALED(run.waitStatus)) << "ended by signal " << WTERMSIG(run.waitStatus);
    ASSERT_TRUE(WIFEXITED(run.waitStatus));
    EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0);
}

} // namespace child_run
