// The outputs that only POSIX can make: an output name that reaches the console's own
// file (the shell's `>`, a link to /proc/self/fd/1) is refused, one that is a link to
// the MTF name is replaced by a file of its own, and a device that the console also writes to is still written. The
// console of each run goes to a file of the test's choosing; what each file must hold
// follows from the path line, the hand-made trace and MTF text of outputs_fixture.h and
// the failure lines.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_run.h"
#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kFluffDesign = HelloWorldHmp();
const std::string kPathLine = "<HARRIER.HMP>\n";

TEST(OpenedOutputsPosix, OutputsThatAreTheConsolesFileOrTheMtfFileAreRefused) {
    const struct {
        const char* what;
        bool fluff;
        const char* console; // where standard output goes, in the directory
        const char* errors;  // where standard error goes, in the directory ("" beside it)
        const char* mtfLink; // what HARRIER.MTF is a symbolic link to ("" for none)
        const char* txtLink; // likewise HARRIER.TXT
        std::string expectedConsole;
        bool mtfWritten; // HARRIER.MTF is the MTF text at the end
        // Standard error, where it goes to a file of its own: the refusal again, and
        // nothing of the outputs' text.
        std::string expectedErrors = "";
    } cases[] = {
        {"vorlis HARRIER.HMP > HARRIER.MTF", false, "HARRIER.MTF", "", "", "",
         kPathLine + "Output File Open Fail\n", false},
        {"the MTF name a link to /proc/self/fd/1", false, "console", "", "/proc/self/fd/1", "",
         kPathLine + "Output File Open Fail\n", false},
        {"standard error into the MTF file", false, "console", "HARRIER.MTF", "", "",
         kPathLine + "Output File Open Fail\n", false,
         "vorlis: \"HARRIER.MTF\": Output File Open Fail\n"},
        {"the TXT name a link to the console's file", true, "console", "", "", "console",
         kPathLine + HarrierTrace() + "Text File Open Fail\n", true},
        {"the TXT name a link to /proc/self/fd/2", true, "console", "errors", "",
         "/proc/self/fd/2", kPathLine + HarrierTrace() + "Text File Open Fail\n", true,
         HarrierWarning(kHarrierFile) + "vorlis: \"HARRIER.TXT\": Text File Open Fail\n"},
        // The TXT file replaces the link: the MTF file is a new file of its own.
        {"the TXT name a link to the MTF name", true, "console", "", "", "HARRIER.MTF",
         kPathLine + HarrierTrace() + "Hello\nWorld\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.path / kHarrierFile, kFluffDesign);
        if (*c.mtfLink != '\0') fs::create_symlink(c.mtfLink, dir.path / "HARRIER.MTF");
        if (*c.txtLink != '\0') fs::create_symlink(c.txtLink, dir.path / "HARRIER.TXT");
        child_run::ChildOptions options;
        options.consoleFile = dir.path / c.console;
        if (*c.errors != '\0') options.errorsFile = dir.path / c.errors;
        std::vector<std::string> argv = {test_files::VorlisPath()};
        if (c.fluff) argv.push_back("/t");
        argv.push_back(kHarrierFile);
        const child_run::ChildRun run = child_run::RunInDirectory(argv, dir.path, options);
        child_run::ExpectEndedWell(run);
        EXPECT_EQ(run.console, c.expectedConsole);
        if (*c.errors != '\0') {
            EXPECT_EQ(run.errors, c.expectedErrors);
        }
        if (c.mtfWritten) {
            EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
        }
        if (*c.mtfLink != '\0') {
            EXPECT_TRUE(fs::is_symlink(dir.path / "HARRIER.MTF"));
        }
        EXPECT_EQ(ReadFile(dir.path / kHarrierFile), kFluffDesign) << "the input changed";
    }
}

// A device is no file of the console's, even when the console writes to it too: both
// outputs on the null device are written as before, with standard error there as well.
TEST(OpenedOutputsPosix, TheNullDeviceIsWrittenWhenTheConsoleUsesItToo) {
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, kFluffDesign);
    fs::create_symlink("/dev/null", dir.path / "HARRIER.MTF");
    fs::create_symlink("/dev/null", dir.path / "HARRIER.TXT");
    child_run::ChildOptions options;
    options.errorsFile = "/dev/null";
    const child_run::ChildRun run = child_run::RunInDirectory(
        {test_files::VorlisPath(), "/t", kHarrierFile}, dir.path, options);
    child_run::ExpectEndedWell(run);
    EXPECT_EQ(run.console, kPathLine + HarrierTrace() + "Hello\nWorld\n");
}

} // namespace
