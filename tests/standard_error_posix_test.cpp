// Standard error where only POSIX shows it: a directory that cannot be listed, made
// with a loop of symbolic links (as root any directory can be read, but none through
// a loop of links, so its listing fails for a reason other than its absence). Built
// off Windows only. Expected lines follow the form `vorlis: cannot list "DIR": REASON`.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_search.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::RunVorlis;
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
}

} // namespace
