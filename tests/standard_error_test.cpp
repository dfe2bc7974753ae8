// Standard error says what standard output cannot: a filespec that yields no
// file to convert, or a directory that cannot be listed. Standard output stays as it
// was (nothing at all for a filespec without matches), a batch that finds its
// files writes nothing to standard error, and the exit status stays 0. Expected lines
// follow the two forms `vorlis: no file matches "FILESPEC"` and `vorlis: cannot list "DIR":
// REASON`, with the directory part as given ("." for none).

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

} // namespace
