// Standard error says what standard output cannot: a filespec that yields no
// file to convert, or a directory that cannot be listed. Standard output stays as it
// was (nothing at all for a filespec without matches), a batch that finds its
// files writes nothing to standard error, and the exit status stays 0. Expected lines
// follow the two forms `vorlis: no file matches "FILESPEC"` and `vorlis: cannot list "DIR":
// REASON`, with the directory part as given ("." for none).

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_search.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

#ifndef _WIN32
#include <cerrno>
constexpr bool kPosix = true;
#else
constexpr bool kPosix = false;
#endif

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

// The tree, and "loop", a symbolic link to itself: as root any directory can be read,
// but none through a loop of links, so its listing fails for a reason other than its
// absence.
#ifndef _WIN32
void MakeTreeWithLinkLoop(const fs::path& dir) {
    MakeTree(dir);
    fs::create_directory_symlink("loop", dir / "loop");
}
#endif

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

TEST(StandardError, DirectoryThatCannotBeListed) {
    if (!kPosix) GTEST_SKIP() << "needs a loop of symbolic links";
#ifndef _WIN32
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
#endif
}

// The listing error of a piece is reported for that piece; the other pieces convert.
TEST(StandardError, ListingErrorOfOnePieceOfASplitFilespec) {
    if (!kPosix) GTEST_SKIP() << "needs a loop of symbolic links";
#ifndef _WIN32
    TempDir dir;
    MakeTreeWithLinkLoop(dir.path);
    const auto run = RunVorlis({"loop/*.HMP", "A.HMP"}, dir.path);
    EXPECT_EQ(run.errors,
              "vorlis: cannot list \"loop/\": " + std::string(std::strerror(ELOOP)) + "\n");
    EXPECT_EQ(run.output.rfind("<A.HMP>\nVersion: V4.00\n", 0), 0u);
    EXPECT_EQ(run.status, 0);
#endif
}

// Every piece in a directory that cannot be listed says so, one line each in the
// pieces' order, with or without wildcards, wherever it stands among pieces that find
// their files; the others' files are converted as ever.
TEST(StandardError, ListingErrorOfEachPieceInItsPlace) {
    if (!kPosix) GTEST_SKIP() << "needs a loop of symbolic links";
#ifndef _WIN32
    const std::string cannotList =
        "vorlis: cannot list \"loop/\": " + std::string(std::strerror(ELOOP)) + "\n";
    const struct {
        std::vector<std::string> args;
        std::string errors;
        std::vector<std::string> converted;
    } cases[] = {
        {{"loop/*.HMP", "A.HMP", "loop/A.HMP"}, cannotList + cannotList, {"<A.HMP>"}},
        {{"A.HMP", "loop/*.HMP", "A.HMP"}, cannotList, {"<A.HMP>", "<A.HMP>"}},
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
#endif
}

} // namespace
