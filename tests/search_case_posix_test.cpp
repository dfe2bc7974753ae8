// Where our own search (off Windows) folds case: the ASCII letters A to Z match a to z
// and the reverse, the first and last letters as well as any, with and without
// wildcards; the characters beside the letters in ASCII ('@' before A, '[' after Z,
// '`' before a, '{' after z) are no letters and match only themselves. Each case is a
// folder of its own holding the names that a wrong fold would mix up, and the path
// lines of a run of the program show what its filespec found, in byte order.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

using test_files::PathLines;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

TEST(SearchCase, FoldsTheLettersAloneFromEndToEnd) {
    const struct {
        std::vector<const char*> names; // the folder's files
        const char* fileSpec;
        std::vector<std::string> found; // path lines
    } cases[] = {
        // The last letter, without a wildcard and with one.
        {{"ZETA.HMP"}, "zeta.hmp", {"<ZETA.HMP>"}},
        {{"zeta.hmp"}, "ZETA.HMP", {"<zeta.hmp>"}},
        {{"ZETA.HMP"}, "z*", {"<ZETA.HMP>"}},
        {{"zeta.hmp"}, "Z*", {"<zeta.hmp>"}},
        {{"QUIZ.HMP"}, "quiz.hmp", {"<QUIZ.HMP>"}},
        // The first letter.
        {{"ALPHA.HMP"}, "alpha.hmp", {"<ALPHA.HMP>"}},
        {{"alpha.hmp"}, "ALPHA.HMP", {"<alpha.hmp>"}},
        {{"ALPHA.HMP"}, "a*", {"<ALPHA.HMP>"}},
        {{"alpha.hmp"}, "A*", {"<alpha.hmp>"}},
        // Both cases side by side: each spelling finds both, the capital first.
        {{"Z.HMP", "z.HMP"}, "z.hmp", {"<Z.HMP>", "<z.HMP>"}},
        {{"A.HMP", "a.HMP"}, "A.HMP", {"<A.HMP>", "<a.HMP>"}},
        {{"Z.HMP", "z.HMP"}, "?.HMP", {"<Z.HMP>", "<z.HMP>"}},
        // The neighbours of the letters match themselves alone, with and without a
        // wildcard; '[' and '{' stand where Z and z would fold, '@' and '`' where A and a.
        {{"[.HMP", "{.HMP"}, "[.HMP", {"<[.HMP>"}},
        {{"[.HMP", "{.HMP"}, "{.HMP", {"<{.HMP>"}},
        {{"[.HMP", "{.HMP"}, "[*", {"<[.HMP>"}},
        {{"[.HMP", "{.HMP"}, "{*", {"<{.HMP>"}},
        {{"@.HMP", "`.HMP"}, "@.HMP", {"<@.HMP>"}},
        {{"@.HMP", "`.HMP"}, "`.HMP", {"<`.HMP>"}},
        {{"@.HMP", "`.HMP"}, "@*", {"<@.HMP>"}},
        {{"@.HMP", "`.HMP"}, "`*", {"<`.HMP>"}},
        // A neighbour is no letter of either case.
        {{"[.HMP", "Z.HMP", "z.HMP"}, "z.HMP", {"<Z.HMP>", "<z.HMP>"}},
        {{"@.HMP", "A.HMP", "a.HMP"}, "a.HMP", {"<A.HMP>", "<a.HMP>"}},
    };
    const std::string design = hmp_builder::BuildHmp(hmp_builder::Design{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSpec + std::string(" among ") + c.names[0] + "...");
        TempDir dir; // afresh: the outputs of one case must not be found by the next
        for (const char* name : c.names) WriteFile(dir.path / name, design);
        const auto run = RunVorlis({c.fileSpec}, dir.path);
        EXPECT_EQ(PathLines(run.output), c.found);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.status, 0);
    }
}

} // namespace
