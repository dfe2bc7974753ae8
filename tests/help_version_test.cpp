// The words a new user tries first. Alone, "--help", "-h", "-?" and "/?" show the usage
// screen and "--version" shows "vorlis VERSION"; anywhere else, or beside any other
// argument, they are filespecs like every other argument.

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::PathLines;
using test_files::PlatformText;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kDesign = hmp_builder::BuildHmp(hmp_builder::Design{});

const std::string kUsageScreen = test_files::UsageScreen();

// Names that may stand in a directory of every platform ('?' may not on Windows).
const char* const kWordsThatCanBeFileNames[] = {"--help", "-h", "--version"};

// A directory that holds a design under each of those names, so that a word taken as
// a filespec would show up as a conversion.
void AddDesignsNamedLikeTheWords(const fs::path& dir) {
    for (const char* name : kWordsThatCanBeFileNames) WriteFile(dir / name, kDesign);
}

TEST(FirstContact, AHelpWordAloneShowsTheUsageScreen) {
    for (const char* word : {"--help", "-h", "-?", "/?"}) {
        SCOPED_TRACE(word);
        TempDir dir;
        AddDesignsNamedLikeTheWords(dir.path);
        const auto result = RunVorlis({word}, dir.path);
        EXPECT_EQ(result.output, kUsageScreen);
        EXPECT_EQ(result.status, 0);
        EXPECT_FALSE(fs::exists(dir.path / ".MTF")) << "\"-h\" was not converted";
        EXPECT_FALSE(fs::exists(dir.path / "--.MTF")) << "\"--help\" was not converted";
    }
}

TEST(FirstContact, VersionAloneShowsOneLineWithTheProjectVersion) {
    TempDir dir;
    AddDesignsNamedLikeTheWords(dir.path);
    const auto result = RunVorlis({"--version"}, dir.path);
    // VORLIS_VERSION is the build's project version, the number the package carries.
    EXPECT_EQ(result.output, PlatformText(std::string("vorlis ") + VORLIS_VERSION + "\n"));
    EXPECT_TRUE(std::regex_match(VORLIS_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(dir.path / "--ver.MTF")) << "\"--version\" was not converted";
}

// With anything beside it a word is a filespec: the joined text first, then
// (as it finds nothing) each piece. The outputs lose the last four characters of the
// name: "--help" gives "--.MTF", "--version" gives "--ver.MTF", "-h" gives ".MTF".
TEST(FirstContact, AWordBesideOtherArgumentsIsAFilespec) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> paths; // the path lines, in order
        std::vector<std::string> outputs;
    } cases[] = {
        {{"/t", "--help"}, {"<--help>"}, {"--.MTF", "--.TXT"}},
        {{"--help", "/t"}, {"<--help>"}, {"--.MTF", "--.TXT"}},
        {{"/t", "--version"}, {"<--version>"}, {"--ver.MTF", "--ver.TXT"}},
        {{"-h", "a.hmp"}, {"<-h>", "<a.hmp>"}, {".MTF", "a.MTF"}},
        {{"--help", "--version"}, {"<--help>", "<--version>"}, {"--.MTF", "--ver.MTF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        TempDir dir;
        AddDesignsNamedLikeTheWords(dir.path);
        WriteFile(dir.path / "a.hmp", kDesign);
        const auto result = RunVorlis(c.args, dir.path);
        EXPECT_EQ(PathLines(result.output), c.paths);
        for (const std::string& output : c.outputs)
            EXPECT_TRUE(fs::exists(dir.path / output)) << output;
        EXPECT_EQ(result.status, 0);
    }
}

// A file named like a word is reached alone by another spelling of its path.
TEST(FirstContact, AFileNamedLikeAWordIsReachedThroughItsDirectory) {
    TempDir dir;
    AddDesignsNamedLikeTheWords(dir.path);
    const std::string path = std::string(".") + PathSeparator() + "-h";
    const auto result = RunVorlis({path}, dir.path);
    EXPECT_EQ(PathLines(result.output), std::vector<std::string>{"<" + path + ">"});
    EXPECT_TRUE(fs::exists(dir.path / ".MTF")) << "the name \"-h\" leaves nothing before .MTF";
}

// Exactly these words: another spelling is a filespec.
TEST(FirstContact, LookAlikesAreFilespecs) {
    for (const char* lookalike : {"-H", "--HELP", "-help", "--Version", "-v"}) {
        SCOPED_TRACE(lookalike);
        TempDir dir; // holds no file of that name
        const auto result = RunVorlis({lookalike}, dir.path);
        EXPECT_EQ(result.output, "") << "a filespec that matches nothing";
        EXPECT_EQ(result.status, 0);
    }
}

} // namespace
