// An output name that changes while the batch runs: another process (here the test)
// swaps it for a link to the input, a link to the MTF name or a FIFO that nobody reads.
// strace holds the program at the entry of one call on that name for a long while, and
// the test makes its swap as soon as it sees the file that shows the program has come
// that far, so the swap always falls into that window. Held at the first look at the
// name, the swap is what the look finds, and is judged as such; held at the rename
// that puts the finished new file in place, the swap comes after the look, and the new
// file replaces whatever the name holds by then: never followed, never written into.
// Whatever the name leads to, the input keeps every byte, nothing hangs (the run has a
// time limit, never a timed assertion), and no new file is left.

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

// Whether `dir` holds a file whose name begins with `prefix`.
bool HoldsFileBeginningWith(const fs::path& dir, const std::string& prefix) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix)) return true;
    return false;
}

TEST(OutputRaces, NameSwappedWhileTheProgramIsAtItIsNeverFollowed) {
    const std::string written = HarrierTrace() + "Hello\nWorld\n";
    const struct {
        const char* what;
        bool fluff;
        const char* held;     // the output whose call is held up
        const char* call;     // the call held: the look at the name, or the rename
        const char* trigger;  // a name beginning so shows that B has come that far
        std::function<void(const fs::path&)> swap;
        std::string expectedAfterPathLine; // of B
        // What standard error says of the held output after its path ("" for nothing):
        // the failure line again, with the system's reason where one was met.
        const char* errorLine;
        const char* expectedHeld; // what the held name holds at the end, unless null
    } cases[] = {
        {"B.MTF becomes a link to B.HMP before it is looked at", false, "B.MTF", "statx",
         "A.MTF", [](const fs::path& dir) { LinkTo("B.HMP", dir / "B.MTF"); },
         "Output File Is Input File\n", "Output File Is Input File", nullptr},
        {"B.MTF becomes a FIFO before it is looked at", false, "B.MTF", "statx", "A.MTF",
         [](const fs::path& dir) { FifoAt(dir / "B.MTF"); }, "Output File Open Fail\n",
         "Output File Open Fail: No such device or address", nullptr},
        {"B.MTF becomes a link to B.HMP before its rename", false, "B.MTF", "rename", ".B.MTF.",
         [](const fs::path& dir) { LinkTo("B.HMP", dir / "B.MTF"); }, HarrierTrace(), "", "mtf"},
        {"B.MTF becomes a FIFO before its rename", false, "B.MTF", "rename", ".B.MTF.",
         [](const fs::path& dir) { FifoAt(dir / "B.MTF"); }, HarrierTrace(), "", "mtf"},
        {"B.TXT becomes a link to B.HMP before its rename", true, "B.TXT", "rename", ".B.TXT.",
         [](const fs::path& dir) { LinkTo("B.HMP", dir / "B.TXT"); }, written, "", "txt"},
        {"B.TXT becomes a link to B.MTF before its rename", true, "B.TXT", "rename", ".B.TXT.",
         [](const fs::path& dir) { LinkTo("B.MTF", dir / "B.TXT"); }, written, "", "txt"},
        {"B.TXT becomes a FIFO before its rename", true, "B.TXT", "rename", ".B.TXT.",
         [](const fs::path& dir) { FifoAt(dir / "B.TXT"); }, written, "", "txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.path / "A.HMP", kDesign);
        WriteFile(dir.path / "B.HMP", kDesign);
        // The held output is an old file of that name, for the swap to replace.
        WriteFile(dir.path / c.held, "an earlier conversion");

        // strace matches a look at the name as the program spells it (the batch is given
        // in full); a rename it does not match by its paths, so the rename is found by
        // its number: A's outputs are renamed first, then B's TXT file, then B's MTF.
        const bool rename = std::string(c.call) == "rename";
        const int number = !rename ? 1 : std::string(c.held) == "B.TXT" ? 3 : 2;
        std::vector<std::string> argv = {VORLIS_STRACE_PATH, "-qq", "-o", "/dev/null"};
        if (!rename) argv.insert(argv.end(), {"-P", (dir.path / c.held).string()});
        argv.insert(argv.end(), {"-e", std::string("trace=") + c.call, "-e",
                                 std::string("inject=") + c.call +
                                     ":delay_enter=1500000:when=" + std::to_string(number),
                                 test_files::VorlisPath()});
        if (c.fluff) argv.push_back("/t");
        argv.push_back((dir.path / "*.HMP").string());
        bool swapped = false;
        child_run::ChildOptions options;
        options.whileRunning = [&] {
            if (swapped || !HoldsFileBeginningWith(dir.path, c.trigger)) return;
            c.swap(dir.path);
            swapped = true;
        };
        const child_run::ChildRun run = child_run::RunInDirectory(argv, dir.path, options);

        child_run::ExpectEndedWell(run);
        EXPECT_TRUE(swapped) << "the name was never swapped";
        // A is read, and so is B unless its MTF name was refused: each read warns of
        // the design's unnamed codes.
        const bool bRead = c.expectedHeld != nullptr || c.fluff;
        std::string errors = HarrierWarning((dir.path / "A.HMP").string()) +
                             (bRead ? HarrierWarning((dir.path / "B.HMP").string()) : "");
        if (*c.errorLine != '\0')
            errors += "vorlis: \"" + (dir.path / c.held).string() + "\": " + c.errorLine + "\n";
        EXPECT_EQ(run.errors, errors);
        EXPECT_EQ(AfterPathLineOf(run.console, dir.path / "B.HMP"), c.expectedAfterPathLine);
        EXPECT_EQ(ReadFile(dir.path / "A.HMP"), kDesign);
        EXPECT_EQ(ReadFile(dir.path / "B.HMP"), kDesign) << "the input changed";
        if (c.expectedHeld != nullptr) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path / c.held)))
                << "the new file did not replace what the name held";
            EXPECT_EQ(ReadFile(dir.path / c.held),
                      std::string(c.expectedHeld) == "mtf" ? HarrierMtf() : "Hello\nWorld\n");
        }
        if (c.fluff) {
            EXPECT_EQ(ReadFile(dir.path / "B.MTF"), HarrierMtf());
        }
        EXPECT_FALSE(HoldsFileBeginningWith(dir.path, ".")) << "a new file was left";
    }
}

} // namespace
