// Failure lines after the trace, wherever the program runs: a TXT file that cannot be
// opened, and an MTF file that takes no write, each on a line of its own even after a
// fluff echo that ends inside a line. The failures that need /dev/full or
// /proc/self/mem are in failure_lines_posix_test.cpp. Expected texts worked out by hand.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/outputs_fixture.h"

namespace {

using namespace outputs_fixture;
using test_files::PlatformText;

// A TXT file that cannot be opened is reported where the echo would begin, nothing of
// the text is shown, and the MTF file is written.
TEST(FailureLines, TextFileThatCannotBeOpened) {
    test_files::TempDir dir;
    test_files::WriteFile(dir.path / "HARRIER.HMP", HelloWorldHmp());
    std::filesystem::create_directory(dir.path / "HARRIER.TXT");
    const test_files::RunResult run = test_files::RunVorlis({"/t", "HARRIER.HMP"}, dir.path);
    EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace() + "Text File Open Fail\n"));
    EXPECT_EQ(test_files::ReadFile(dir.path / "HARRIER.MTF"), PlatformText(HarrierMtf()));
    EXPECT_EQ(run.status, 0);
}

// An MTF file whose every write fails is reported after the trace and the echo, on a
// line of its own.
TEST(FailureLines, FailedMtfWriteStandsOnALineOfItsOwn) {
    const struct {
        const char* what;
        bool fluff;
        std::string fluffText;
        std::string after; // what the console shows after the trace
    } cases[] = {
        {"without /t", false, "No end", "Output File Write Fail\n"},
        {"echo inside a line", true, "No end", "No en\nOutput File Write Fail\n"},
        {"echo at a line end", true, "Hi.\r\n", "Hi\n\nOutput File Write Fail\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outputs out = ConvertBytes(hmp_builder::BuildHmp(WithFluff(c.fluffText)), c.fluff,
                                         /*mtfFails=*/true);
        EXPECT_EQ(out.console, ConsoleOf(HarrierTrace() + c.after));
        EXPECT_EQ(out.mtf, "");
        EXPECT_EQ(out.txtExists, c.fluff);
    }
}

} // namespace
