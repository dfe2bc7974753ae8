// A console that goes away must not stop the batch: with standard output a pipe whose
// reader leaves after the first byte, every later write to it fails, and yet every
// file of the batch is converted, each MTF and TXT file complete, and the program
// ends normally with status 0. Built off Windows only: there a failed console write
// has always been just a failed write.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_run.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using test_files::EndsWith;
using test_files::ReadFile;
using test_files::StartsWith;
using test_files::TempDir;

const std::vector<std::string> kNames = {"A", "B", "C", "D", "E"};

// Each echo alone is larger than any pipe's buffer (at most 1 MiB on Linux), so the
// program is still writing, and its writes fail, long after the reader has gone.
constexpr std::size_t kFluffSize = 1200 * 1024;

// The fluff text of design `name`: letters, then a CR LF pair that ends the file.
std::string FluffLetters(const std::string& name) {
    return name + test_files::Letters(kFluffSize);
}

void WriteBatch(const fs::path& dir) {
    for (const std::string& name : kNames) {
        hmp_builder::Design d;
        d.mechName = "Mech " + name;
        d.slots = hmp_builder::BipedSlots();
        d.weapons = {hmp_builder::MakeWeapon(1, 56, 1, 0, "Medium Laser")};
        d.fluff = FluffLetters(name) + "\r\n";
        test_files::WriteFile(dir / (name + ".HMP"), hmp_builder::BuildHmp(d));
    }
}

// Every output of the batch in `dir` is there and whole: the same as those of a run
// whose console stayed open (in `reference`), and with the first and last lines the
// MTF rules give; the TXT file holds the whole fluff text, its CR LF a line end.
void ExpectEveryFileConverted(const fs::path& dir, const fs::path& reference) {
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        const std::string mtf = ReadFile(dir / (name + ".MTF"));
        EXPECT_TRUE(StartsWith(mtf, "Version:1.0\nMech " + name + "\nTST-1\n"));
        EXPECT_NE(mtf.find("\nWeapons:1\n1 ISMediumLaser, Left Arm\n\n"), std::string::npos);
        EXPECT_TRUE(EndsWith(mtf, "Right Leg:\nHip\nUpper Leg Actuator\nLower Leg Actuator\n"
                                  "Foot Actuator\n-Empty-\n-Empty-\n-Empty-\n-Empty-\n"
                                  "-Empty-\n-Empty-\n-Empty-\n-Empty-\n\n"));
        EXPECT_EQ(mtf, ReadFile(reference / (name + ".MTF")));
        const std::string txt = ReadFile(dir / (name + ".TXT"));
        // Compared as a whole, not printed: the text is over a megabyte long.
        EXPECT_TRUE(txt == FluffLetters(name) + "\n") << "TXT file of " << txt.size() << " bytes";
    }
}

// Starts vorlis with `args` in `dir`, its standard output `console`, with SIGPIPE at
// its default: whatever this test process does with the signal, the program then
// starts as a shell would start it, and a write into a closed pipe would end it.
// `reader`, the pipe's other end where this process still holds it (else -1), is
// closed in the program, so that only this process keeps the pipe readable.
pid_t StartVorlis(const std::vector<std::string>& args, const fs::path& dir, int console,
                  int reader) {
    const pid_t child = fork();
    if (child != 0) return child;
    dup2(console, STDOUT_FILENO);
    close(console);
    if (reader >= 0) close(reader);
    child_run::ExecVorlisIn(dir, args);
}

int WaitFor(pid_t child) {
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

// Runs vorlis with `args` in `dir`, its standard output a pipe of which this process
// reads one byte and then closes its end. Returns the wait status of the program.
int RunIntoPipeClosedAfterOneByte(const std::vector<std::string>& args, const fs::path& dir) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const pid_t child = StartVorlis(args, dir, ends[1], ends[0]);
    close(ends[1]);
    char first = 0;
    const ssize_t got = read(ends[0], &first, 1);
    close(ends[0]);
    const int status = WaitFor(child);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(first, '<') << "the first path line opens the console output";
    return status;
}

// Runs vorlis with `args` in `dir`, its standard output a pipe that nobody reads any
// more before the program starts. Returns the wait status of the program.
int RunIntoPipeClosedBeforeTheStart(const std::vector<std::string>& args, const fs::path& dir) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    const pid_t child = StartVorlis(args, dir, ends[1], -1);
    close(ends[1]);
    return WaitFor(child);
}

// The exit status is 0 in every case, the usage screen's included.
TEST(ClosedConsole, EndsWithStatusZeroWhateverItPrints) {
    const std::vector<std::vector<std::string>> argumentLists = {{}, {"/t", "*.HMP"}};
    for (const auto& args : argumentLists) {
        SCOPED_TRACE(args.size());
        TempDir dir;
        WriteBatch(dir.path);
        const int status = RunIntoPipeClosedBeforeTheStart(args, dir.path);
        ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(ClosedConsole, APipeClosedAfterTheFirstByteStopsNoConversion) {
    TempDir dir;
    TempDir reference;
    WriteBatch(dir.path);
    WriteBatch(reference.path);
    ASSERT_EQ(test_files::RunVorlis({"/t", "*.HMP"}, reference.path).status, 0);

    const int status = RunIntoPipeClosedAfterOneByte({"/t", "*.HMP"}, dir.path);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectEveryFileConverted(dir.path, reference.path);
}

TEST(ClosedConsole, AShellPipelineIntoHeadStopsNoConversion) {
    TempDir dir;
    TempDir reference;
    WriteBatch(dir.path);
    WriteBatch(reference.path);
    ASSERT_EQ(test_files::RunVorlis({"/t", "*.HMP"}, reference.path).status, 0);

    // A signal ignored here would stay ignored in the program the shell starts, and
    // the test would prove nothing.
    std::signal(SIGPIPE, SIG_DFL);
    // As a user types it: the pattern in quotes, so that the program expands it, and
    // head leaving after one byte. The pipeline's status is head's, so only the files
    // tell whether the program went on.
    const std::string command =
        std::string("'") + test_files::VorlisPath() + "' /t '*.HMP' | head -c 1";
    const test_files::RunResult run = test_files::RunProgram("/bin/sh", {"-c", command}, dir.path);
    EXPECT_EQ(run.output, "<");
    ExpectEveryFileConverted(dir.path, reference.path);
}

} // namespace
