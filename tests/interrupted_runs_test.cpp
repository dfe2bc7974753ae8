// What strace's delays let the test do while the program is held at one call: kill it
// inside a write of an MTF file's new file, and make the input shorter between its open
// and its first read. A kill that no program can catch leaves the old MTF file as it
// was and at most the new file (a name beginning with '.'); an input that shrinks is a
// failed read with its own reason, never a design of zeros passed off as converted.

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_run.h"
#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::TempDir;
using test_files::WriteFile;

const char* const kOld = "an earlier conversion";

std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

bool HoldsFileBeginningWith(const fs::path& dir, const std::string& prefix) {
    for (const std::string& name : NamesIn(dir))
        if (name.starts_with(prefix)) return true;
    return false;
}

std::string LinkTarget(const fs::path& link) {
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::string() : target.string();
}

// The vorlis process at work in `dir` (strace's is there too, but is not vorlis).
std::optional<pid_t> VorlisIn(const fs::path& dir) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (LinkTarget(entry.path() / "cwd") == dir.string() &&
            LinkTarget(entry.path() / "exe") == fs::canonical(test_files::VorlisPath()).string())
            return static_cast<pid_t>(std::stol(name));
    }
    return std::nullopt;
}

// The file that `pid` is writing to while it is held in a write: read from the
// call that the system shows it in; empty when it is in no write.
std::string FileOfHeldWrite(pid_t pid) {
    const fs::path process = "/proc/" + std::to_string(pid);
    std::ifstream syscall(process / "syscall");
    long number = -1;
    std::string fd;
    if (!(syscall >> number >> fd) || number != SYS_write) return "";
    return LinkTarget(process / "fd" / std::to_string(std::stol(fd, nullptr, 16)));
}

// A design whose MTF file is larger than an output's buffer, so that it is written in
// more than one write.
std::string LargeMtfHmp() {
    Design design = Harrier();
    design.weapons.assign(400, MakeWeapon(1, 56, 4, 0, "Medium Laser"));
    return hmp_builder::BuildHmp(design);
}

// SIGKILL while the second part of an MTF file's new file is being written: the name
// keeps the old file's bytes, and the one file that the kill can leave is the part
// written, under a name that begins with '.'.
TEST(InterruptedRuns, AKillInsideAWriteLeavesTheOldFileAndAtMostANewOne) {
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, LargeMtfHmp());
    WriteFile(dir.path / "HARRIER.MTF", kOld);
    // Every write waits a while, so that the test sees the program inside each.
    const std::vector<std::string> argv = {
        VORLIS_STRACE_PATH, "-qq", "-o", "/dev/null", "-e", "trace=write",
        "-e", "inject=write:delay_enter=200000", test_files::VorlisPath(), kHarrierFile};
    const std::string newFilePrefix = (dir.path / ".HARRIER.MTF.").string();
    bool killed = false;
    child_run::ChildOptions options;
    options.whileRunning = [&] {
        if (killed || !HoldsFileBeginningWith(dir.path, ".HARRIER.MTF.")) return;
        const std::optional<pid_t> vorlis = VorlisIn(dir.path);
        if (!vorlis) return;
        const std::string file = FileOfHeldWrite(*vorlis);
        std::error_code error;
        if (!file.starts_with(newFilePrefix) || fs::file_size(file, error) == 0 || error) return;
        killed = kill(*vorlis, SIGKILL) == 0;
    };
    const child_run::ChildRun run = child_run::RunInDirectory(argv, dir.path, options);
    EXPECT_FALSE(run.timedOut);
    ASSERT_TRUE(killed) << "the program was never seen inside a second write of its new file";
    EXPECT_EQ(ReadFile(dir.path / kHarrierFile), LargeMtfHmp());
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), kOld);
    std::vector<std::string> others;
    for (const std::string& name : NamesIn(dir.path))
        if (name != kHarrierFile && name != "HARRIER.MTF") others.push_back(name);
    ASSERT_EQ(others.size(), 1u) << "the part written was not left beside the name";
    EXPECT_TRUE(others[0].starts_with(".HARRIER.MTF.")) << others[0];
}

// The input is emptied after the program opened it and learnt its size, before its
// first read: the design that follows is no design of the file, and says so.
TEST(InterruptedRuns, AnInputThatShrinksWhileReadIsAFailedRead) {
    TempDir dir;
    const fs::path input = dir.path / kHarrierFile;
    WriteFile(input, HelloWorldHmp());
    WriteFile(dir.path / "HARRIER.MTF", kOld);
    // The first read of the input waits; the new MTF file, made before it, shows that the
    // program is there.
    const std::vector<std::string> argv = {
        VORLIS_STRACE_PATH, "-qq", "-o", "/dev/null", "-P", input.string(), "-e", "trace=read",
        "-e", "inject=read:delay_enter=1500000:when=1", test_files::VorlisPath(), "/t",
        input.string()};
    bool emptied = false;
    child_run::ChildOptions options;
    options.whileRunning = [&] {
        if (emptied || !HoldsFileBeginningWith(dir.path, ".HARRIER.MTF.")) return;
        fs::resize_file(input, 0);
        emptied = true;
    };
    const child_run::ChildRun run = child_run::RunInDirectory(argv, dir.path, options);
    child_run::ExpectEndedWell(run);
    ASSERT_TRUE(emptied);
    EXPECT_TRUE(test_files::EndsWith(run.console, "\nInput File Read Fail\n")) << run.console;
    EXPECT_EQ(run.errors, "vorlis: \"" + input.string() +
                              "\": Input File Read Fail: the file shrank while it was read\n");
    EXPECT_FALSE(HoldsFileBeginningWith(dir.path, ".")) << "a new file was left";
}

} // namespace
