// Standard error says what standard output cannot: a filespec that yields no
// file to convert, or a directory that cannot be listed, and again every failure line
// of a file, with its path. Standard output stays as it was (nothing at all for a
// filespec without matches), a batch that converts its files without a failure writes
// nothing to standard error, and the exit status stays 0. Expected lines follow the
// forms `vorlis: no file matches "FILESPEC"`, with a hint after it for a folder or a
// word that looks like an option, `vorlis: cannot list "DIR": REASON`, with the
// directory part as given ("." for none), and `vorlis: "PATH": LINE`, with `: REASON`
// where the system gave one.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_search.h"
#include "platform/paths.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::Native;
using test_files::PlatformText;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

std::string NoFileMatches(const std::string& fileSpec) {
    return PlatformText("vorlis: no file matches \"" + fileSpec + "\"\n");
}

// A directory with one design (A.HMP), a subdirectory (sub) and a plain file that a
// path may try to pass through as if it were a directory (plain.txt).
void MakeTree(const fs::path& dir) {
    WriteFile(dir / "A.HMP", hmp_builder::BuildHmp(hmp_builder::Design{}));
    fs::create_directory(dir / "sub");
    WriteFile(dir / "plain.txt", "not a directory");
}

TEST(StandardError, OneLineForEachFilespecThatFindsNoFile) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string errors;
        bool convertsA; // A.HMP is converted, so its path line is on standard output
    } cases[] = {
        {"files found: nothing to say", {"*.HMP"}, "", true},
        {"the switch does not count", {"/t", "A.HMP"}, "", true},
        {"no match", {"*.XYZ"}, NoFileMatches("*.XYZ"), false},
        {"only a directory matches", {"su*"}, NoFileMatches("su*"), false},
        {"a directory that is not there is no listing error",
         {Native("missing|*.HMP")},
         NoFileMatches(Native("missing|*.HMP")),
         false},
        {"nor is a directory part that is a file",
         {Native("plain.txt|*.HMP")},
         NoFileMatches(Native("plain.txt|*.HMP")),
         false},
        // The joined "My Mech" finds nothing, so each piece has the last word on its files.
        {"each piece of a split filespec",
         {"My", "Mech"},
         NoFileMatches("My") + NoFileMatches("Mech"),
         false},
        {"only the piece without files", {"A.HMP", "B.HMP"}, NoFileMatches("B.HMP"), true},
        {"no filespec at all", {"/t"}, NoFileMatches(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MakeTree(dir.path);
        const auto run = RunVorlis(c.args, dir.path);
        EXPECT_EQ(run.errors, c.errors);
        if (c.convertsA) {
            EXPECT_EQ(run.output.rfind(PlatformText("<A.HMP>\nVersion: V4.00\n"), 0), 0u);
        } else {
            EXPECT_EQ(run.output, "");
        }
        EXPECT_EQ(run.status, 0);
    }
}

// The hints: a folder's designs are found by a pattern inside it, and a word that
// looks like an option is most likely the switch. Such words are still filespecs:
// each is searched, and the pieces of a split filespec get a line and a hint each.
TEST(StandardError, HintsForAFolderAndForAWordThatLooksLikeAnOption) {
    const std::string switchHint = ": the only switch is \"/t\"; \"vorlis --help\" shows the usage";
    const auto withHint = [](const std::string& fileSpec, const std::string& hint) {
        return PlatformText("vorlis: no file matches \"" + fileSpec + "\"" + hint + "\n");
    };
    const auto folderHint = [](const std::string& pattern) {
        return ": it is a folder; \"" + pattern + "\" converts the designs in it";
    };
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string errors;
        bool convertsA;
    } cases[] = {
        {"a folder", {"sub"}, withHint("sub", folderHint(Native("sub|*.HMP"))), false},
        {"a folder with its separator: not doubled",
         {Native("sub|")},
         withHint(Native("sub|"), folderHint(Native("sub|*.HMP"))),
         false},
        {"the current folder", {"."}, withHint(".", folderHint(Native(".|*.HMP"))), false},
        {"the switch in capitals", {"/T"}, withHint("/T", switchHint), false},
        {"a dash", {"-t"}, withHint("-t", switchHint), false},
        {"a misspelt option", {"--vesion"}, withHint("--vesion", switchHint), false},
        {"another option", {"-V"}, withHint("-V", switchHint), false},
        {"a folder that looks like an option is a folder", {"-dir"},
         withHint("-dir", folderHint(Native("-dir|*.HMP"))), false},
        // "-t A.HMP" finds nothing, so the pieces are searched one by one.
        {"a piece of a split filespec", {"-t", "A.HMP"}, withHint("-t", switchHint), true},
        {"each piece its own", {"/T", "sub", "A.HMP"},
         withHint("/T", switchHint) + withHint("sub", folderHint(Native("sub|*.HMP"))), true},
        {"no hint for a plain name", {"B.HMP"}, NoFileMatches("B.HMP"), false},
        {"nor for a pattern that matches only a folder", {"su*"}, NoFileMatches("su*"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MakeTree(dir.path);
        fs::create_directory(dir.path / "-dir");
        const auto run = RunVorlis(c.args, dir.path);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(test_files::PathLines(run.output),
                  c.convertsA ? std::vector<std::string>{"<A.HMP>"} : std::vector<std::string>{});
        EXPECT_EQ(run.status, 0);
    }
}

// Each failure line of a file is on standard error too, once, with the file's path as
// its path line shows it; the console keeps its own line as ever.
TEST(StandardError, FailureLinesOfAFileWithItsPath) {
    TempDir dir;
    const std::string design = hmp_builder::BuildHmp(hmp_builder::Design{});
    WriteFile(dir.path / "A.HMP", design);
    WriteFile(dir.path / "B.MTF", design); // its MTF name is its own
    WriteFile(dir.path / "C.HMP", design);
    fs::create_directory(dir.path / "C.TXT"); // a text file that cannot be opened
    WriteFile(dir.path / "D.HMP", design);

    const auto run = RunVorlis({"/t", "*"}, dir.path);
    EXPECT_EQ(test_files::PathLines(run.output),
              (std::vector<std::string>{"<A.HMP>", "<B.MTF>", "<C.HMP>", "<D.HMP>"}));
    EXPECT_NE(run.output.find(PlatformText("<B.MTF>\nOutput File Is Input File\n<C.HMP>\n")),
              std::string::npos);
    EXPECT_NE(run.output.find(PlatformText("\nText File Open Fail\n")), std::string::npos);
    // The refusal has no system reason; the open that failed has one, in the system's
    // words, which differ by platform.
    const std::string refused = PlatformText("vorlis: \"B.MTF\": Output File Is Input File\n");
    const std::string textFile = "vorlis: \"C.TXT\": Text File Open Fail: ";
    ASSERT_TRUE(test_files::StartsWith(run.errors, refused + textFile)) << run.errors;
    const std::string reason = run.errors.substr(refused.size() + textFile.size());
    EXPECT_TRUE(test_files::EndsWith(reason, PlatformText("\n"))) << reason;
    EXPECT_GT(reason.size(), PlatformText("\n").size() + 3) << "a reason in words";
    EXPECT_EQ(reason.find('\n'), reason.size() - 1) << "one line for each failure";
    EXPECT_EQ(run.status, 0);
}

} // namespace
