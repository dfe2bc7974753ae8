// Standard error where only POSIX shows it: a directory that cannot be listed, made
// with a loop of symbolic links (as root any directory can be read, but none through
// a loop of links, so its listing fails for a reason other than its absence); a
// directory part too long for the system; the system's reasons for failed opens, made
// with links, FIFOs and folders (as root, permissions stop nothing); and the order of
// the lines where both streams go to one file. Built off Windows only. Expected lines
// follow the forms `vorlis: cannot list "DIR": REASON`, `vorlis: no file matches
// "FILESPEC"` and `vorlis: "PATH": LINE: REASON`, with strerror's texts.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h> // mkfifo

#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::FindMatches;
using test_files::RunVorlis;
using test_files::SearchResult;
using test_files::TempDir;
using test_files::WriteFile;

// One design (A.HMP) and "loop", a symbolic link to itself.
void MakeTreeWithLinkLoop(const fs::path& dir) {
    WriteFile(dir / "A.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
    fs::create_directory_symlink("loop", dir / "loop");
}

TEST(StandardError, DirectoryThatCannotBeListed) {
    TempDir dir;
    MakeTreeWithLinkLoop(dir.path);
    const std::string reason = std::strerror(ELOOP);

    const auto run = RunVorlis({"loop/*.HMP"}, dir.path);
    EXPECT_EQ(run.errors, "vorlis: cannot list \"loop/\": " + reason + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);

    // The search itself keeps the reason apart from the entries.
    const SearchResult found = FindMatches((dir.path / "loop/*.HMP").string());
    EXPECT_EQ(found.listError, reason);
    EXPECT_TRUE(found.entries.empty());
    const SearchResult missing = FindMatches((dir.path / "missing/*.HMP").string());
    EXPECT_EQ(missing.listError, "");
    const SearchResult listed = FindMatches((dir.path / "*.HMP").string());
    EXPECT_EQ(listed.listError, "");
    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_EQ(listed.entries[0].name, "A.HMP");
}

// The listing error of a piece is reported for that piece; the other pieces convert.
TEST(StandardError, ListingErrorOfOnePieceOfASplitFilespec) {
    TempDir dir;
    MakeTreeWithLinkLoop(dir.path);
    const auto run = RunVorlis({"loop/*.HMP", "A.HMP"}, dir.path);
    EXPECT_EQ(run.errors,
              "vorlis: cannot list \"loop/\": " + std::string(std::strerror(ELOOP)) + "\n");
    EXPECT_EQ(run.output.rfind("<A.HMP>\nVersion: V4.00\n", 0), 0u);
    EXPECT_EQ(run.status, 0);
}

// Every piece in a directory that cannot be listed says so, one line each in the
// pieces' order, with or without wildcards, wherever it stands among pieces that find
// their files; the others' files are converted as ever.
TEST(StandardError, ListingErrorOfEachPieceInItsPlace) {
    const std::string cannotList =
        "vorlis: cannot list \"loop/\": " + std::string(std::strerror(ELOOP)) + "\n";
    const struct {
        std::vector<std::string> args;
        std::string errors;
        std::vector<std::string> converted;
    } cases[] = {
        {{"loop/*.HMP", "A.HMP", "loop/A.HMP"}, cannotList + cannotList, {"<A.HMP>"}},
        // The second A.HMP would write the MTF file that the first wrote.
        {{"A.HMP", "loop/*.HMP", "A.HMP"},
         cannotList + "vorlis: \"A.MTF\": Output File Open Fail: written already for \"A.HMP\"\n",
         {"<A.HMP>", "<A.HMP>"}},
        {{"loop/A.HMP", "loop/*.HMP", "A.HMP"}, cannotList + cannotList, {"<A.HMP>"}},
        {{"loop/*.HMP", "loop/A.HMP"}, cannotList + cannotList, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        TempDir dir;
        MakeTreeWithLinkLoop(dir.path);
        const auto run = RunVorlis(c.args, dir.path);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(test_files::PathLines(run.output), c.converted);
        EXPECT_EQ(run.status, 0);
    }
}

// A directory part too long for the system: for a filespec that has the last word
// alone, its directory cannot be listed, and standard error says why; for the pieces
// of a split filespec, which are guesses at what a shell expanded, it holds nothing.
TEST(StandardError, DirectoryPartTooLongForTheSystem) {
    const std::string tooLong(300, 'x'); // one component longer than any name may be
    const std::string why = std::strerror(ENAMETOOLONG);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string errors;
        std::vector<std::string> converted;
    } cases[] = {
        {"a filespec alone", {tooLong + "/*.HMP"},
         "vorlis: cannot list \"" + tooLong + "/\": " + why + "\n", {}},
        {"a piece of a split filespec", {"A.HMP", tooLong + "/*.HMP"},
         "vorlis: no file matches \"" + tooLong + "/*.HMP\"\n", {"<A.HMP>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.path / "A.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
        const auto run = RunVorlis(c.args, dir.path);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(test_files::PathLines(run.output), c.converted);
        EXPECT_EQ(run.status, 0);
    }
}

// A shell's expansion of "sub/*.HMP" into many names: their joined form has a
// directory part longer than a path may be, so the names are searched one by one,
// and nothing is said.
TEST(StandardError, ShellExpandedNamesWhoseJoinedFormIsTooLong) {
    TempDir dir;
    fs::create_directory(dir.path / "sub");
    std::vector<std::string> names;
    std::vector<std::string> pathLines;
    for (int i = 0; i < 400; ++i) { // 400 times 15 bytes: beyond PATH_MAX's 4096
        const std::string name = "sub/N" + std::to_string(10000 + i) + ".HMP";
        WriteFile(dir.path / name, hmp_builder::BuildHmp(hmp_builder::Design{}));
        names.push_back(name);
        pathLines.push_back("<" + name + ">");
    }
    const auto run = RunVorlis(names, dir.path);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(test_files::PathLines(run.output), pathLines);
    EXPECT_EQ(run.status, 0);
}

// The system's reason follows each failure line where the system gave one.
TEST(StandardError, FailureLinesWithTheSystemsReasons) {
    const auto told = [](const std::string& path, const std::string& line, int error) {
        return "vorlis: \"" + path + "\": " + line +
               (error == 0 ? std::string() : ": " + std::string(std::strerror(error))) + "\n";
    };
    const struct {
        const char* what;
        void (*make)(const fs::path& dir); // makes X.HMP and whatever fails
        std::string consoleLine;
        std::string errors;
    } cases[] = {
        {"a link that leads nowhere",
         [](const fs::path& dir) { fs::create_symlink("gone", dir / "X.HMP"); },
         "Input File Open Fail", told("X.HMP", "Input File Open Fail", ENOENT)},
        {"a link to itself",
         [](const fs::path& dir) { fs::create_symlink("X.HMP", dir / "X.HMP"); },
         "Input File Open Fail", told("X.HMP", "Input File Open Fail", ELOOP)},
        {"a FIFO: refused without a system reason",
         [](const fs::path& dir) { mkfifo((dir / "X.HMP").c_str(), 0600); },
         "Input File Open Fail", told("X.HMP", "Input File Open Fail", 0)},
        {"an MTF name that is a folder",
         [](const fs::path& dir) {
             WriteFile(dir / "X.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
             fs::create_directory(dir / "X.MTF");
         },
         "Output File Open Fail", told("X.MTF", "Output File Open Fail", EISDIR)},
        {"a TXT name that is a folder",
         [](const fs::path& dir) {
             WriteFile(dir / "X.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
             fs::create_directory(dir / "X.TXT");
         },
         "Text File Open Fail", told("X.TXT", "Text File Open Fail", EISDIR)},
        {"an MTF name that is a link to itself",
         [](const fs::path& dir) {
             WriteFile(dir / "X.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
             fs::create_symlink("X.MTF", dir / "X.MTF");
         },
         "Output File Open Fail", told("X.MTF", "Output File Open Fail", ELOOP)},
        // A name that leads to no file is not the input: the look before the MTF file
        // passes it, and its own open fails after the trace.
        {"a TXT name that is a link to itself",
         [](const fs::path& dir) {
             WriteFile(dir / "X.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
             fs::create_symlink("X.TXT", dir / "X.TXT");
         },
         "Text File Open Fail", told("X.TXT", "Text File Open Fail", ELOOP)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir.path);
        const auto run = RunVorlis({"/t", "X.HMP"}, dir.path);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_NE(run.output.find("\n" + c.consoleLine + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 0);
    }
}

// Runs vorlis with `args` (as a shell reads them) in `dir`, both streams into one file
// as on a terminal, and expects status 0; that file's bytes.
std::string BothStreamsOf(const fs::path& dir, const std::string& args) {
    const std::string command =
        std::string("'") + test_files::VorlisPath() + "' " + args + " > both 2>&1";
    const auto run = test_files::RunProgram("/bin/sh", {"-c", command}, dir);
    EXPECT_EQ(run.status, 0);
    return test_files::ReadFile(dir / "both");
}

// With both streams in one file, as on a terminal, a failure's line on standard error
// comes right after its line on the console, before the next file's path line.
TEST(StandardError, LinesInTheirPlaceWhereBothStreamsMeet) {
    TempDir dir;
    fs::create_symlink("gone", dir.path / "A.HMP");
    WriteFile(dir.path / "B.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
    const std::string both = BothStreamsOf(dir.path, "A.HMP C.HMP B.HMP");
    const std::string expectedStart = "<A.HMP>\nInput File Open Fail\n"
                                      "vorlis: \"A.HMP\": Input File Open Fail: " +
                                      std::string(std::strerror(ENOENT)) +
                                      "\n"
                                      "vorlis: no file matches \"C.HMP\"\n"
                                      "<B.HMP>\nVersion: V4.00\n";
    EXPECT_TRUE(test_files::StartsWith(both, expectedStart)) << both.substr(0, 300);
}

// The same for the search's own line: a piece that finds nothing comes after the files
// of the pieces before it, though their trace is still in the console's buffer. The
// trace of a design ends with its tonnage and a blank line.
TEST(StandardError, SearchLineInItsPlaceWhereBothStreamsMeet) {
    TempDir dir;
    WriteFile(dir.path / "B.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
    const std::string both = BothStreamsOf(dir.path, "B.HMP -t");
    EXPECT_TRUE(test_files::StartsWith(both, "<B.HMP>\nVersion: V4.00\n")) << both.substr(0, 300);
    EXPECT_TRUE(test_files::EndsWith(
        both, "\nTonnage:50\n\n"
              "vorlis: no file matches \"-t\": the only switch is \"/t\"; \"vorlis --help\" "
              "shows the usage\n"))
        << both.substr(0, 300);
}

// Two slips that this system's shells make easy: a backslash typed for the separator,
// and "~/" kept from the shell by the quotes. A filespec that finds nothing with such a
// slip is told the filespec it most likely meant, and for a folder the pattern inside
// it; a filespec that finds files is searched as it is and hinted at nothing.
TEST(StandardError, HintsForABackslashAndAQuotedTilde) {
    const auto withHint = [](const std::string& fileSpec, const std::string& hint) {
        return "vorlis: no file matches \"" + fileSpec + "\"" + hint + "\n";
    };
    TempDir home;
    const std::string homeFolder = home.path.string();
    const struct {
        const char* what;
        std::string fileSpec;
        std::string errors;
    } cases[] = {
        // Standard error writes each backslash of a name as two.
        {"a backslash for the separator", "designs\\*.HMP",
         withHint("designs\\\\*.HMP", ": did you mean \"designs/*.HMP\"")},
        {"backslashes all through", "a\\b\\*.HMP",
         withHint("a\\\\b\\\\*.HMP", ": did you mean \"a/b/*.HMP\"")},
        {"a folder with a backslash after it", "designs\\",
         withHint("designs\\\\", ": did you mean the folder \"designs/\"? \"designs/*.HMP\" "
                                "converts the designs in it")},
        {"a quoted tilde", "~/designs/*.HMP",
         withHint("~/designs/*.HMP", ": did you mean \"" + homeFolder + "/designs/*.HMP\"")},
        {"a quoted tilde before a folder", "~/designs",
         withHint("~/designs", ": did you mean the folder \"" + homeFolder + "/designs\"? \"" +
                                   homeFolder + "/designs/*.HMP\" converts the designs in it")},
        // Only a leading "~/" is the shell's: these are names as they stand.
        {"a tilde inside", "a~/x.HMP", withHint("a~/x.HMP", "")},
        {"a tilde alone", "~", withHint("~", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.path / "designs");
        fs::create_directory(home.path / "designs");
        ASSERT_EQ(setenv("HOME", homeFolder.c_str(), 1), 0);
        const auto run = RunVorlis({c.fileSpec}, dir.path);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.status, 0);
    }
}

// A name that holds a backslash is a name like any other here: where it is there, it is
// converted, and no hint is given.
TEST(StandardError, ABackslashInANameThatIsThereIsNoSlip) {
    TempDir dir;
    WriteFile(dir.path / "odd\\name.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
    const auto run = RunVorlis({"odd\\name.HMP"}, dir.path);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(test_files::PathLines(run.output), std::vector<std::string>{"<odd\\name.HMP>"});
}

} // namespace
