// Failure lines after the trace: a read of the input that fails other than by its end
// ("Input File Read Fail", after the MTF file is closed and before "Output File Write
// Fail"), and write failures of the two outputs. Every failure line stands on a line
// of its own, even after a fluff echo that ends inside a line. Built off Windows only:
// the faults come from /dev/full and /proc/self/mem (under Wine,
// unix_files_under_wine.sh makes failed writes instead). Expected texts worked out by
// hand.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::EndsWith;
using test_files::PlatformText;
using test_files::ReadFile;
using test_files::TempDir;

// Fluff texts whose echo ends inside a line, and one whose echo ends with a line end.
constexpr const char* kEndsInsideLine = "No end";   // echoed "No en"
constexpr const char* kEndsWithLineEnd = "Hi.\r\n"; // echoed "Hi\n\n"

// Standard error's line for a failure of the file `name`, with the reason that the
// system gives for `error`.
std::string ToldWithReason(const std::string& name, const std::string& line, int error) {
    return "vorlis: \"" + name + "\": " + line + ": " + std::strerror(error) + "\n";
}

TEST(FailureLines, EachStandsOnALineOfItsOwn) {
    // A write to /dev/full fails with ENOSPC, and standard error says so, naming the
    // output that failed.
    const std::string textFull = ToldWithReason("HARRIER.TXT", "Text File Write Fail", ENOSPC);
    const std::string mtfFull = ToldWithReason("HARRIER.MTF", "Output File Write Fail", ENOSPC);
    const struct {
        const char* what;
        const char* fluff;
        bool txtFull;       // HARRIER.TXT leads to /dev/full
        bool mtfFull;       // HARRIER.MTF leads to /dev/full
        std::string after;  // what the console shows after the trace
        std::string errors; // standard error
    } cases[] = {
        {"text file, echo inside a line", kEndsInsideLine, true, false,
         "No en\nText File Write Fail\n", textFull},
        {"text file, echo at a line end", kEndsWithLineEnd, true, false,
         "Hi\n\nText File Write Fail\n", textFull},
        {"MTF file, echo inside a line", kEndsInsideLine, false, true,
         "No en\nOutput File Write Fail\n", mtfFull},
        {"MTF file, echo at a line end", kEndsWithLineEnd, false, true,
         "Hi\n\nOutput File Write Fail\n", mtfFull},
        {"both, echo inside a line", kEndsInsideLine, true, true,
         "No en\nText File Write Fail\nOutput File Write Fail\n", textFull + mtfFull},
        {"no failure: the echo keeps its open line", kEndsInsideLine, false, false, "No en", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Design design = Harrier();
        design.fluff = c.fluff;
        test_files::WriteFile(dir.path / kHarrierFile, hmp_builder::BuildHmp(design));
        if (c.txtFull) fs::create_symlink("/dev/full", dir.path / "HARRIER.TXT");
        if (c.mtfFull) fs::create_symlink("/dev/full", dir.path / "HARRIER.MTF");
        const auto run = test_files::RunVorlis({"/t", kHarrierFile}, dir.path);
        EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace() + c.after));
        if (!c.mtfFull) {
            EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
        }
        // The warning of what the design holds comes once it is read, before the outputs'.
        EXPECT_EQ(run.errors, HarrierWarning(kHarrierFile) + c.errors);
        EXPECT_EQ(run.status, 0);
    }
}

// /proc/self/mem is a regular file that cannot be measured at its end and whose first
// byte cannot be read: every read of it fails (EIO), so the design is read as zeros, as
// from an empty file, and both the size and the reads fail.
TEST(FailureLines, InputThatCannotBeReadIsReportedAfterTheMtfFile) {
    const std::string readFailed =
        "vorlis: \"MEM.HMP\": Input File Read Fail: " + std::string(std::strerror(EIO)) + "\n";
    const struct {
        const char* what;
        bool fluff;
        bool mtfFull;
        std::string ending; // the console's last lines
        std::string errors; // standard error
    } cases[] = {
        {"alone", false, false, "Tonnage:0\n\nInput File Read Fail\n", readFailed},
        {"with /t: the text file stays empty", true, false, "Tonnage:0\n\nInput File Read Fail\n",
         readFailed},
        {"before the MTF file's write failure", false, true,
         "Tonnage:0\n\nInput File Read Fail\nOutput File Write Fail\n",
         readFailed + "vorlis: \"MEM.MTF\": Output File Write Fail: " + std::strerror(ENOSPC) +
             "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_symlink("/proc/self/mem", dir.path / "MEM.HMP");
        if (c.mtfFull) fs::create_symlink("/dev/full", dir.path / "MEM.MTF");
        const auto run = test_files::RunVorlis(c.fluff ? std::vector<std::string>{"/t", "MEM.HMP"}
                                                       : std::vector<std::string>{"MEM.HMP"},
                                               dir.path);
        EXPECT_EQ(run.output.rfind("<MEM.HMP>\nVersion: \n", 0), 0u);
        EXPECT_TRUE(EndsWith(run.output, c.ending)) << run.output;
        // The reader never stops: the MTF file is written all the same.
        if (!c.mtfFull) {
            EXPECT_EQ(ReadFile(dir.path / "MEM.MTF").rfind("Version:1.0\n\n\n\nConfig:Biped\n", 0),
                      0u);
        }
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(fs::exists(dir.path / "MEM.TXT"), c.fluff);
        if (c.fluff) {
            EXPECT_EQ(ReadFile(dir.path / "MEM.TXT"), "");
        }
        EXPECT_EQ(run.status, 0);
    }
}

// A full disk: the failure is reported after the file's trace, and the batch goes on.
TEST(FailureLines, FailedMtfWriteIsReportedAndTheBatchGoesOn) {
    test_files::TempDir dir;
    test_files::WriteFile(dir.path / "A.HMP", hmp_builder::BuildHmp(Harrier()));
    test_files::WriteFile(dir.path / "B.HMP", hmp_builder::BuildHmp(Harrier()));
    std::filesystem::create_symlink("/dev/full", dir.path / "A.MTF");

    const test_files::RunResult run = test_files::RunVorlis({"A.HMP", "B.HMP"}, dir.path);
    EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace() + "Output File Write Fail\n", "A.HMP") +
                              ProgramConsoleOf(HarrierTrace(), "B.HMP"));
    EXPECT_EQ(test_files::ReadFile(dir.path / "B.MTF"), PlatformText(HarrierMtf()));
    EXPECT_EQ(run.status, 0);
}

// A full disk: reported right after the echo; the MTF file is still written.
TEST(FailureLines, FailedTextFileWriteIsReported) {
    test_files::TempDir dir;
    test_files::WriteFile(dir.path / "HARRIER.HMP", HelloWorldHmp());
    std::filesystem::create_symlink("/dev/full", dir.path / "HARRIER.TXT");
    const test_files::RunResult run = test_files::RunVorlis({"/t", "HARRIER.HMP"}, dir.path);
    EXPECT_EQ(run.output,
              ProgramConsoleOf(HarrierTrace() + "Hello\nWorld\nText File Write Fail\n"));
    EXPECT_EQ(test_files::ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
    EXPECT_EQ(run.status, 0);
}

} // namespace
