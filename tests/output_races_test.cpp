// An output name that changes while the batch runs: another process (here the test)
// swaps it for a link to the input, a link to the MTF file or a FIFO that nobody reads,
// after the program has passed every other step for that file and before it opens the
// output. strace holds the program at the entry of that open for a long while, and the
// test makes its swap as soon as it sees the file before it appear, so the swap always
// falls into that window. Whatever the name leads to by then, the input keeps every
// byte, nothing hangs (the run has a time limit, never a timed assertion), and the
// refusal line comes where the file's conversion stops: what the opened file was
// decides, not what the name led to before.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h> // mkfifo

#include "tests/support/child_run.h"
#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kDesign = HelloWorldHmp();

// Puts `make`'s new file in place of `name` in one step, as a rename does.
void SwapIn(const fs::path& name, const std::function<void(const fs::path&)>& make) {
    const fs::path fresh = name.string() + ".new";
    make(fresh);
    fs::rename(fresh, name);
}

void LinkTo(const std::string& target, const fs::path& name) {
    SwapIn(name, [&](const fs::path& fresh) { fs::create_symlink(target, fresh); });
}

void FifoAt(const fs::path& name) {
    SwapIn(name, [](const fs::path& fresh) { ASSERT_EQ(mkfifo(fresh.c_str(), 0600), 0); });
}

// What follows B's path line on the console; all of it when there is no such line.
std::string AfterPathLineOf(const std::string& console, const fs::path& b) {
    const std::string pathLine = "<" + b.string() + ">\n";
    const std::size_t at = console.find(pathLine);
    return at == std::string::npos ? console : console.substr(at + pathLine.size());
}

TEST(OutputRaces, NameSwappedBeforeItsOpenIsJudgedByWhatWasOpened) {
    const std::string refusedTxt = HarrierTrace() + "Text File Open Fail\n";
    const struct {
        const char* what;
        bool fluff;
        const char* held;    // the output whose open is held up
        const char* trigger; // the file whose appearance shows that B has reached it
        std::function<void(const fs::path&)> swap;
        std::string expectedAfterPathLine; // of B
        bool mtfWritten; // B.MTF holds B's MTF text at the end
        // What standard error says of the held output after its path: the failure line
        // again, with the system's reason where the open itself failed (a FIFO that nobody
        // reads); every other refusal is the program's own, without one.
        const char* errorLine;
    } cases[] = {
        {"B.MTF becomes a link to B.HMP", false, "B.MTF", "A.MTF",
         [](const fs::path& dir) { LinkTo("B.HMP", dir / "B.MTF"); },
         "Output File Is Input File\n", false, "Output File Is Input File"},
        {"B.MTF becomes a FIFO", false, "B.MTF", "A.MTF",
         [](const fs::path& dir) { FifoAt(dir / "B.MTF"); }, "Output File Open Fail\n",
         false, "Output File Open Fail: No such device or address"},
        {"B.TXT becomes a link to B.HMP while B is read", true, "B.TXT", "B.MTF",
         [](const fs::path& dir) { LinkTo("B.HMP", dir / "B.TXT"); }, refusedTxt, true, "Text File Open Fail"},
        {"B.TXT becomes a link to B.MTF while B is read", true, "B.TXT", "B.MTF",
         [](const fs::path& dir) { LinkTo("B.MTF", dir / "B.TXT"); }, refusedTxt, true, "Text File Open Fail"},
        {"B.TXT becomes a FIFO while B is read", true, "B.TXT", "B.MTF",
         [](const fs::path& dir) { FifoAt(dir / "B.TXT"); }, refusedTxt, true,
         "Text File Open Fail: No such device or address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.path / "A.HMP", kDesign);
        WriteFile(dir.path / "B.HMP", kDesign);
        // The held output is an old file of that name, for the swap to replace.
        WriteFile(dir.path / c.held, "an earlier conversion");

        // strace matches the name as the program spells it, and says where it found a
        // name that is not spelt in full: the batch is given in full.
        std::vector<std::string> argv = {VORLIS_STRACE_PATH,
                                         "-qq",
                                         "-o",
                                         "/dev/null",
                                         "-P",
                                         (dir.path / c.held).string(),
                                         "-e",
                                         "trace=openat",
                                         "-e",
                                         "inject=openat:delay_enter=1500000:when=1",
                                         test_files::VorlisPath()};
        if (c.fluff) argv.push_back("/t");
        argv.push_back((dir.path / "*.HMP").string());
        bool swapped = false;
        child_run::ChildOptions options;
        options.whileRunning = [&] {
            if (swapped || !fs::exists(dir.path / c.trigger)) return;
            c.swap(dir.path);
            swapped = true;
        };
        const child_run::ChildRun run = child_run::RunInDirectory(argv, dir.path, options);

        child_run::ExpectEndedWell(run);
        EXPECT_TRUE(swapped) << "the name was never swapped";
        // A is read, and so is B where its TXT file is held: each read warns of the
        // design's unnamed codes.
        const std::string warnings = HarrierWarning((dir.path / "A.HMP").string()) +
                                     (c.fluff ? HarrierWarning((dir.path / "B.HMP").string()) : "");
        EXPECT_EQ(run.errors, warnings + "vorlis: \"" + (dir.path / c.held).string() + "\": " +
                                  c.errorLine + "\n");
        EXPECT_EQ(AfterPathLineOf(run.console, dir.path / "B.HMP"), c.expectedAfterPathLine);
        EXPECT_EQ(ReadFile(dir.path / "A.HMP"), kDesign);
        EXPECT_EQ(ReadFile(dir.path / "B.HMP"), kDesign) << "the input changed";
        if (c.mtfWritten) {
            EXPECT_EQ(ReadFile(dir.path / "B.MTF"), HarrierMtf());
        }
    }
}

} // namespace
