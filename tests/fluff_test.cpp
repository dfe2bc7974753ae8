// The fluff text: with "/t" the text behind the 9 bytes that follow the slot codes goes
// to the console (after the trace) and into the TXT file, each CR with the byte after
// it and each full stop becoming a line end, every other byte as it is, and the last
// byte of the file never written. Converted in this process, and by the program where
// only a run shows it (the switch, an older file, the next path line). Expected texts
// worked by hand.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/outputs_fixture.h"

namespace {

using namespace outputs_fixture;
using test_files::PlatformText;

TEST(Fluff, TextBecomesLinesOnTheConsoleAndInTheFile) {
    const struct {
        const char* what;
        std::string skipped;
        std::string fluff;
        std::string expected; // "\n" is a line end
    } cases[] = {
        {"full stop and CR LF", kSkippedBytes, "Hello.World\r\n", "Hello\nWorld\n"},
        {"the last letter is lost", kSkippedBytes, "Hello", "Hell"},
        {"two bytes", kSkippedBytes, "AB", "A"},
        {"a CR swallows the byte after it", kSkippedBytes, "A\rBCD", "A\nC"},
        {"CR CR LF: the LF is a character", kSkippedBytes, "A\r\r\nBZ", "A\n\nB"},
        {"a bare LF is a character", kSkippedBytes, "A\nBZ", "A\nB"},
        {"three full stops", kSkippedBytes, "Wait... ok!", "Wait\n\n\n ok"},
        {"bytes written unchanged", kSkippedBytes, std::string("\0\x1A\x7F\x80\xE9\xFFZ", 7),
         std::string("\0\x1A\x7F\x80\xE9\xFF", 6)},
        {"a CR that is the last byte", kSkippedBytes, "AB\r", "AB"},
        {"a CR before the last byte", kSkippedBytes, "A\rB", "A\n"},
        {"a full stop that is the last byte", kSkippedBytes, "AB.", "AB"},
        {"exactly one byte of text", kSkippedBytes, "X", ""},
        {"nothing after the 9 bytes", kSkippedBytes, "", ""},
        {"the file ends inside the 9 bytes", "\r.\r.\r", "", ""},
        // The text is read in blocks of 4096 bytes: a CR that ends the first block still
        // takes the byte after it, and the byte after that is the file's last.
        {"a CR that ends a block", kSkippedBytes, std::string(4095, 'a') + "\rbc",
         std::string(4095, 'a') + "\n"},
        {"a CR that starts a block", kSkippedBytes, std::string(4096, 'a') + "\rXbc",
         std::string(4096, 'a') + "\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outputs out = Convert(WithFluff(c.fluff, c.skipped), true);
        EXPECT_EQ(out.console, ConsoleOf(HarrierTrace() + c.expected));
        EXPECT_TRUE(out.txtExists);
        EXPECT_EQ(out.txt, PlatformText(c.expected));
        EXPECT_EQ(out.mtf, PlatformText(HarrierMtf()));
    }
}

// Without "/t" no TXT file is made, one that exists is left as it is, and the console
// shows the trace alone.
TEST(Fluff, WithoutTheSwitchNoTextFileIsTouched) {
    const std::string hmp = HelloWorldHmp();
    const Outputs fresh = ConvertBytes(hmp);
    EXPECT_EQ(fresh.console, ConsoleOf(HarrierTrace()));
    EXPECT_FALSE(fresh.txtExists);

    test_files::TempDir dir;
    test_files::WriteFile(dir.path / "HARRIER.HMP", hmp);
    const std::string kept = "an older text\r\nkept as it is.";
    test_files::WriteFile(dir.path / "HARRIER.TXT", kept);
    const test_files::RunResult run = test_files::RunVorlis({"HARRIER.HMP"}, dir.path);
    EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace()));
    EXPECT_EQ(test_files::ReadFile(dir.path / "HARRIER.TXT"), kept);
    EXPECT_EQ(test_files::ReadFile(dir.path / "HARRIER.MTF"), PlatformText(HarrierMtf()));
}

// With "/t" an older text file of the name is replaced, even by an empty one.
TEST(Fluff, ExistingTextFileIsReplaced) {
    const struct {
        const char* what;
        std::string skipped;
        std::string fluff;
        std::string expected;
    } cases[] = {
        {"a new text", kSkippedBytes, "New.\r\n", "New\n\n"},
        {"the file ends inside the 9 bytes", "\r.\r", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::TempDir dir;
        test_files::WriteFile(dir.path / "HARRIER.HMP",
                              hmp_builder::BuildHmp(WithFluff(c.fluff, c.skipped)));
        test_files::WriteFile(dir.path / "HARRIER.TXT", std::string(5000, 'o'));
        test_files::RunVorlis({"/t", "HARRIER.HMP"}, dir.path);
        EXPECT_EQ(test_files::ReadFile(dir.path / "HARRIER.TXT"), PlatformText(c.expected));
    }
}

// The echo has no line end of its own: the next file's path line follows on its line.
TEST(Fluff, NextPathLineFollowsTheEchoDirectly) {
    test_files::TempDir dir;
    test_files::WriteFile(dir.path / "A.HMP", hmp_builder::BuildHmp(WithFluff("No end")));
    test_files::WriteFile(dir.path / "B.HMP", hmp_builder::BuildHmp(WithFluff("Hi.\r\n")));
    const test_files::RunResult run = test_files::RunVorlis({"A.HMP", "/t", "B.HMP"}, dir.path);
    EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace() + "No en", "A.HMP") +
                              ProgramConsoleOf(HarrierTrace() + "Hi\n\n", "B.HMP"));
    EXPECT_EQ(test_files::ReadFile(dir.path / "A.TXT"), "No en");
    EXPECT_EQ(test_files::ReadFile(dir.path / "B.TXT"), PlatformText("Hi\n\n"));
}

// Fluff texts far longer than a few hundred bytes: the rules hold at every position of
// the text, however it is read.

// A run of 'a', the marked bytes at `position`, then a run of 'b' (whose last byte is
// the file's last and so is lost). The positions lie around 4 KiB and 64 KiB.
TEST(Fluff, LineBreaksAnywhereInALongText) {
    const int positions[] = {0, 1, 4094, 4095, 4096, 4097, 8191, 65535, 65536};
    const int tail = 3000;
    for (int position : positions) {
        const std::string before(position, 'a');
        const std::string expected = before + "\n" + std::string(tail - 1, 'b');
        const struct {
            const char* what;
            std::string marked;
        } cases[] = {
            {"a CR drops the byte after it", "\rX"},
            {"a CR LF pair", "\r\n"},
            {"a full stop", "."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(position));
            const Outputs out =
                Convert(WithFluff(before + c.marked + std::string(tail, 'b')), true);
            EXPECT_EQ(out.txt, PlatformText(expected));
            EXPECT_EQ(out.console, ConsoleOf(HarrierTrace() + expected));
        }
    }
}

// A CR just before the last byte takes that byte with it; one that is itself the last
// byte is not acted on; both at the end of a long text.
TEST(Fluff, TheEndOfALongText) {
    const std::string body(70000, 'q');
    const struct {
        const char* what;
        std::string fluff;
        std::string expected;
    } cases[] = {
        {"the last byte is lost", body + "Z", body},
        {"a CR before the last byte", body + "\rZ", body + "\n"},
        {"a CR that is the last byte", body + "\r", body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outputs out = Convert(WithFluff(c.fluff), true);
        EXPECT_EQ(out.txt, PlatformText(c.expected));
        EXPECT_EQ(out.console, ConsoleOf(HarrierTrace() + c.expected));
    }
}

} // namespace
