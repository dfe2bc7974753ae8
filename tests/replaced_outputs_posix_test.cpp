// Every output is replaced whole or not at all, never followed, never written twice: a
// signal while the console stalls leaves each output as it was and no new file; a link
// at an output's name is replaced and what it led to keeps its bytes, as does another
// hard link of the old file; a later design of the batch never writes an output that
// an earlier one wrote; the console's file is no input; a file size limit is a failed
// write, reported. Expected texts are the hand-made ones of outputs_fixture.h.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

const char* const kOld = "an earlier conversion";

// The names in `dir` that begin with '.': new files that were to replace outputs.
std::vector<std::string> NewFilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with('.'))
            names.push_back(entry.path().filename().string());
    return names;
}

// Whether the process `pid` sleeps in the kernel: with nothing else to wait for, it
// waits for the console.
bool Sleeps(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

// A design whose trace is far longer than a small pipe and the console's buffer hold.
std::string LongTraceHmp() {
    Design design = Harrier();
    design.weapons.assign(200, MakeWeapon(1, 56, 4, 0, "Medium Laser"));
    return hmp_builder::BuildHmp(design);
}

// SIGINT, SIGTERM and SIGHUP while the program waits for a console that nobody reads,
// with the MTF file's new file open: each ends the program as the signal does, the old
// MTF file keeps its bytes, and the new file is gone.
TEST(ReplacedOutputs, ASignalWhileTheConsoleStallsLeavesEveryOutputAsItWas) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        WriteFile(dir.path / kHarrierFile, LongTraceHmp());
        WriteFile(dir.path / "HARRIER.MTF", kOld);
        int console[2];
        ASSERT_EQ(pipe(console), 0);
        fcntl(console[1], F_SETPIPE_SZ, 4096);
        const pid_t child = fork();
        if (child == 0) {
            dup2(console[1], STDOUT_FILENO);
            close(console[0]);
            close(console[1]);
            // As a shell starts a program in the foreground: every signal at its default.
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
            if (chdir(dir.path.c_str()) != 0) _exit(126);
            execl(test_files::VorlisPath(), "vorlis", kHarrierFile, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(console[1]);
        // Stalled: a new file is open and the program waits for the pipe to take more.
        bool stalled = false;
        for (int i = 0; i < 20000 && !stalled; ++i) {
            stalled = !NewFilesIn(dir.path).empty() && Sleeps(child);
            if (!stalled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(stalled) << "the program never waited for the console";
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        close(console[0]);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), kOld);
        EXPECT_EQ(NewFilesIn(dir.path), std::vector<std::string>{});
    }
}

// A symbolic link at an output's name is replaced by the output; the file it led to,
// and a file that shares the old output's bytes by a hard link, keep theirs.
TEST(ReplacedOutputs, LinksAtTheNamesAreReplacedNeverFollowed) {
    TempDir dir;
    TempDir elsewhere;
    WriteFile(dir.path / kHarrierFile, HelloWorldHmp());
    WriteFile(elsewhere.path / "keys", "the keys of someone else");
    fs::create_symlink(elsewhere.path / "keys", dir.path / "HARRIER.TXT");
    WriteFile(dir.path / "HARRIER.MTF", kOld);
    fs::create_hard_link(dir.path / "HARRIER.MTF", dir.path / "OTHER.HMP");
    fs::create_symlink("nowhere", dir.path / "LOST.TXT");
    WriteFile(dir.path / "LOST.HMP", HelloWorldHmp());
    const auto run = RunVorlis({"/t", "HARRIER.HMP", "LOST.HMP"}, dir.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(elsewhere.path / "keys"), "the keys of someone else");
    EXPECT_EQ(ReadFile(dir.path / "OTHER.HMP"), kOld);
    for (const char* name : {"HARRIER", "LOST"}) {
        SCOPED_TRACE(name);
        const fs::path txt = dir.path / (std::string(name) + ".TXT");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(txt)));
        EXPECT_EQ(ReadFile(txt), "Hello\nWorld\n");
        EXPECT_EQ(ReadFile(dir.path / (std::string(name) + ".MTF")), HarrierMtf());
    }
    EXPECT_FALSE(fs::exists(dir.path / "nowhere")) << "the dangling link was followed";
    EXPECT_EQ(NewFilesIn(dir.path), std::vector<std::string>{});
}

// A replaced file keeps its permission bits, whatever the umask; a new one gets the
// umask's.
TEST(ReplacedOutputs, ThePermissionsOfTheReplacedFileStay) {
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, HelloWorldHmp());
    WriteFile(dir.path / "HARRIER.MTF", kOld);
    fs::permissions(dir.path / "HARRIER.MTF", fs::perms(0640));
    const mode_t before = umask(077);
    const auto run = RunVorlis({"/t", kHarrierFile}, dir.path);
    umask(before);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(fs::status(dir.path / "HARRIER.MTF").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir.path / "HARRIER.TXT").permissions(), fs::perms(0600));
}

// After a run with "/t", "*" lists the TXT files as inputs too: each would write the MTF
// file that its design wrote. They are refused, and every MTF file stays its design's.
TEST(ReplacedOutputs, TheBatchNeverWritesAnOutputTwice) {
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, HelloWorldHmp());
    ASSERT_EQ(RunVorlis({"/t", "*.HMP"}, dir.path).errors, HarrierWarning(kHarrierFile));
    const auto run = RunVorlis({"*"}, dir.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
    EXPECT_NE(run.output.find("<HARRIER.TXT>\nOutput File Open Fail\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.errors.find("vorlis: \"HARRIER.MTF\": Output File Open Fail: written already "
                              "for \"HARRIER.HMP\"\n"),
              std::string::npos)
        << run.errors;
}

// `vorlis "*" > zz.log`: the console's own file is never read as a design.
TEST(ReplacedOutputs, TheConsolesFileIsNoInput) {
    TempDir dir;
    WriteFile(dir.path / "zz.log", "");
    const int log = open((dir.path / "zz.log").c_str(), O_WRONLY);
    ASSERT_GE(log, 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(log, STDOUT_FILENO);
        const int errors = open((dir.path.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, STDERR_FILENO);
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        execl(test_files::VorlisPath(), "vorlis", "*", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(log);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(dir.path / "zz.log"), "<zz.log>\nInput File Open Fail\n");
    EXPECT_EQ(ReadFile(dir.path.string() + ".err"),
              "vorlis: \"zz.log\": Input File Open Fail: it is the console's file\n");
    EXPECT_FALSE(fs::exists(dir.path / "zz.MTF"));
    fs::remove(dir.path.string() + ".err");
}

// Under a file size limit (ulimit -f) a write fails with its reason instead of ending
// the program; the output that could not be written whole keeps what it held.
TEST(ReplacedOutputs, AFileSizeLimitIsAFailedWrite) {
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, HelloWorldHmp());
    WriteFile(dir.path / "HARRIER.MTF", kOld);
    const std::string errorsFile = dir.path.string() + ".err";
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        const int errors = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        std::signal(SIGXFSZ, SIG_DFL);
        // A coverage build writes its counts at the exit, which the limit would refuse
        // (and say so on standard error): they go nowhere for this run.
        if (std::getenv("LLVM_PROFILE_FILE") != nullptr) setenv("LLVM_PROFILE_FILE", "/dev/null", 1);
        const rlimit limit = {1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || chdir(dir.path.c_str()) != 0) _exit(126);
        execl(test_files::VorlisPath(), "vorlis", kHarrierFile, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(errorsFile), HarrierWarning(kHarrierFile) +
                                        "vorlis: \"HARRIER.MTF\": Output File Write Fail: " +
                                        strerror(EFBIG) + "\n");
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), kOld);
    EXPECT_EQ(NewFilesIn(dir.path), std::vector<std::string>{});
    fs::remove(errorsFile);
}

// A name that holds line ends, a quote and an escape byte cannot fake a line of standard
// error: they are escaped there, and the console's path line shows the name as it is.
TEST(ReplacedOutputs, ANameWithLineEndsIsEscapedOnStandardError) {
    TempDir dir;
    const std::string name = "A.HMP\": Input File Open Fail\nvorlis: \"\x1b[2J\\.HMP";
    WriteFile(dir.path / name, HelloWorldHmp());
    const auto run = RunVorlis({name}, dir.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "vorlis: \"A.HMP\\\": Input File Open Fail\\nvorlis: \\\"\\x1b[2J\\\\.HMP\": "
                          "warning: 2 codes without a name\n");
    EXPECT_TRUE(test_files::StartsWith(run.output, "<" + name + ">\n"));
}

// Two batches at once on one MTF name: whatever order their steps take, the file is
// one design's MTF text whole, never one's start and the other's end.
TEST(ReplacedOutputs, TwoBatchesOnOneNameLeaveOneWholeFile) {
    TempDir dir;
    Design other = Harrier();
    other.mechName = "Another";
    WriteFile(dir.path / "A.BAK", hmp_builder::BuildHmp(Harrier()));
    WriteFile(dir.path / "A.HMP", hmp_builder::BuildHmp(other));
    std::string otherMtf = HarrierMtf();
    ReplaceOnce(otherMtf, "\nHarrier\n", "\nAnother\n");
    for (int round = 0; round < 300; ++round) {
        pid_t children[2];
        const char* const inputs[] = {"A.BAK", "A.HMP"};
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            if (children[i] == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                if (chdir(dir.path.c_str()) != 0) _exit(126);
                execl(test_files::VorlisPath(), "vorlis", inputs[i], static_cast<char*>(nullptr));
                _exit(127);
            }
        }
        for (const pid_t child : children) waitpid(child, nullptr, 0);
        const std::string mtf = ReadFile(dir.path / "A.MTF");
        ASSERT_TRUE(mtf == HarrierMtf() || mtf == otherMtf) << "round " << round << ":\n" << mtf;
    }
    EXPECT_EQ(NewFilesIn(dir.path), std::vector<std::string>{});
}

} // namespace
