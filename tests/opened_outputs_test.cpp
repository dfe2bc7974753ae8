// An output is judged by the file that its name reaches, on every platform: a second
// name of the input or of the console's file is refused and left as it was, and an
// output that was there before is replaced whole, so nothing of its old text stays
// behind the new. Expected texts are the hand-made ones of outputs_fixture.h
// with the path line and the failure lines of the batch.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::PlatformText;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kFluffDesign = HelloWorldHmp();
// What its fluff text gives: the lines Hello and World.
const std::string kFluffText = "Hello\nWorld\n";

// X.TXT a second name of the old X.MTF: each output is a new file that replaces its
// name, so neither is written into the other, and the old file is left to no name.
TEST(OpenedOutputs, TextFileThatIsASecondNameOfTheOldMtfFileIsReplacedToo) {
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, kFluffDesign);
    WriteFile(dir.path / "HARRIER.MTF", "an earlier conversion");
    fs::create_hard_link(dir.path / "HARRIER.MTF", dir.path / "HARRIER.TXT");
    const auto run = RunVorlis({"/t", kHarrierFile}, dir.path);
    EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace() + kFluffText));
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), PlatformText(HarrierMtf()));
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.TXT"), PlatformText(kFluffText));
    EXPECT_EQ(fs::hard_link_count(dir.path / "HARRIER.MTF"), 1u);
    EXPECT_EQ(run.status, 0);
}

// An output name that is a second name of the file that the console writes to (as
// `vorlis X.HMP > X.MTF` makes it): the MTF open is refused before the trace, the TXT
// open where the echo would begin; the console's file holds the console's text alone.
TEST(OpenedOutputs, OutputThatIsTheConsolesFileIsRefused) {
    const struct {
        const char* output;
        std::vector<std::string> args;
        std::string console;
    } cases[] = {
        {"HARRIER.MTF", {kHarrierFile}, "Output File Open Fail\n"},
        {"HARRIER.TXT", {"/t", kHarrierFile}, HarrierTrace() + "Text File Open Fail\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        TempDir dir;
        WriteFile(dir.path / kHarrierFile, kFluffDesign);
        WriteFile(test_files::ConsoleFileOf(dir.path), "");
        fs::create_hard_link(test_files::ConsoleFileOf(dir.path), dir.path / c.output);
        const auto run = RunVorlis(c.args, dir.path);
        EXPECT_EQ(run.output, ProgramConsoleOf(c.console));
        EXPECT_EQ(ReadFile(dir.path / c.output), run.output) << "no second name of it any more";
        EXPECT_EQ(ReadFile(dir.path / kHarrierFile), kFluffDesign);
    }
}

// The input reached through its MTF name is refused before a byte of it changes,
// also when it cannot be opened for writing at all. Off Windows, root opens it all the
// same: read_only_outputs_posix_test runs that case as an unprivileged user.
TEST(OpenedOutputs, InputReachedThroughItsMtfNameIsLeftAlone) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        TempDir dir;
        WriteFile(dir.path / "x.MTF", kFluffDesign);
        if (readOnly)
            fs::permissions(dir.path / "x.MTF", fs::perms::owner_write | fs::perms::group_write |
                                                    fs::perms::others_write,
                            fs::perm_options::remove);
        const auto run = RunVorlis({"x.MTF"}, dir.path);
        EXPECT_EQ(run.output, PlatformText("<x.MTF>\nOutput File Is Input File\n"));
        EXPECT_EQ(ReadFile(dir.path / "x.MTF"), kFluffDesign);
        fs::permissions(dir.path / "x.MTF", fs::perms::owner_write, fs::perm_options::add);
    }
}

// Outputs that are longer than their new texts are emptied before they are written:
// nothing of the old text is left at their ends.
TEST(OpenedOutputs, LongerOldOutputsKeepNothingOfTheirOldText) {
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, kFluffDesign);
    WriteFile(dir.path / "HARRIER.MTF", std::string(20000, 'm'));
    WriteFile(dir.path / "HARRIER.TXT", std::string(5000, 't'));
    const auto run = RunVorlis({"/t", kHarrierFile}, dir.path);
    EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace() + kFluffText));
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), PlatformText(HarrierMtf()));
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.TXT"), PlatformText(kFluffText));
}

} // namespace
