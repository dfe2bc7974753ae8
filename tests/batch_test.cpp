// The command line and the batch, run through the real program in a private
// directory. Expected console texts come from the rules: the path line "<%s>\n",
// the two open failures, the refusal to overwrite the input, the usage screen.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/batch.h"
#include "platform/file_search.h"
#include "platform/paths.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::Native;
using test_files::PathLines;
using test_files::PlatformText;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::StartsWith;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kDesign = hmp_builder::BuildHmp(hmp_builder::Design{});

// For cases whose order of files is the platform search's own.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(CommandLine, NoArgumentGivesTheUsageScreen) {
    TempDir dir;
    const auto result = RunVorlis({}, dir.path);
    EXPECT_EQ(result.output, test_files::UsageScreen());
    EXPECT_EQ(result.status, 0);
}

TEST(CommandLine, SwitchAloneConvertsNothing) {
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    const auto result = RunVorlis({"/t"}, dir.path);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(dir.path / "a.MTF"));
}

TEST(CommandLine, SwitchMayStandAnywhereAndMoreThanOnce) {
    const std::vector<std::vector<std::string>> argumentLists = {
        {"/t", "a.hmp"}, {"a.hmp", "/t"}, {"/t", "a.hmp", "/t"}};
    for (const auto& args : argumentLists) {
        SCOPED_TRACE(args.front() + " " + args.back() + " " + std::to_string(args.size()));
        TempDir dir;
        WriteFile(dir.path / "a.hmp", kDesign);
        const auto result = RunVorlis(args, dir.path);
        // No blank behind the filespec: the path is "a.hmp" alone.
        EXPECT_EQ(PathLines(result.output), std::vector<std::string>{"<a.hmp>"});
        EXPECT_TRUE(fs::exists(dir.path / "a.MTF"));
        EXPECT_TRUE(fs::exists(dir.path / "a.TXT")) << "the switch took effect";
    }
}

TEST(CommandLine, OnlyTheExactSwitchCounts) {
    // "-t", "/T" and "/tx" are filespecs, not the switch.
    const char* const lookalikes[] = {"-t", "/T", "/tx"};
    for (const char* lookalike : lookalikes) {
        SCOPED_TRACE(lookalike);
        TempDir dir;
        WriteFile(dir.path / "a.hmp", kDesign);
        const auto result = RunVorlis({lookalike, "a.hmp"}, dir.path);
        // The joined text matches nothing; each piece is then tried on its own.
        EXPECT_EQ(PathLines(result.output), std::vector<std::string>{"<a.hmp>"});
        EXPECT_FALSE(fs::exists(dir.path / "a.TXT")) << "no fluff without the switch";
    }
    // A file named like a look-alike is found by it: "-t" was taken as a name.
    TempDir dir;
    WriteFile(dir.path / "-t", kDesign);
    const auto result = RunVorlis({"-t"}, dir.path);
    EXPECT_EQ(PathLines(result.output), std::vector<std::string>{"<-t>"});
    EXPECT_TRUE(fs::exists(dir.path / ".MTF")) << "a name of two characters leaves nothing";
}

TEST(CommandLine, PiecesAreJoinedWithSingleBlanks) {
    TempDir dir;
    WriteFile(dir.path / "My Mech File.hmp", kDesign);
    const auto result = RunVorlis({"My", "/t", "Mech", "File.hmp"}, dir.path);
    EXPECT_EQ(PathLines(result.output), std::vector<std::string>{"<My Mech File.hmp>"});
    EXPECT_TRUE(fs::exists(dir.path / "My Mech File.MTF"));
    EXPECT_TRUE(fs::exists(dir.path / "My Mech File.TXT"));
}

TEST(CommandLine, ParseArgumentsJoinsWhereverTheSwitchStands) {
    const char* argv[] = {"vorlis", "My", "/t", "Mech", "/t", "File.hmp"};
    const CommandLine commandLine = ParseArguments(6, const_cast<char**>(argv));
    EXPECT_EQ(commandLine.fileSpec, "My Mech File.hmp");
    EXPECT_EQ(std::vector<std::string>(commandLine.pieces.begin(), commandLine.pieces.end()),
              (std::vector<std::string>{"My", "Mech", "File.hmp"}));
    EXPECT_EQ(commandLine.pieces[1], argv[3]) << "a piece is the argument itself, not a copy";
}

TEST(Search, NothingFoundPrintsNothing) {
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    const std::vector<std::vector<std::string>> argumentLists = {
        {"*.xyz"}, {"missing/*.hmp"}, {"/t", ""}, {"b.hmp"}, {"/T"}};
    for (const auto& args : argumentLists) {
        SCOPED_TRACE(args.back());
        const auto result = RunVorlis(args, dir.path);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.status, 0);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
        << "no file was created";
}

TEST(Search, DirectoriesAreSkipped) {
    TempDir dir;
    fs::create_directory(dir.path / "folder.hmp");
    WriteFile(dir.path / "z.hmp", kDesign);
    EXPECT_EQ(PathLines(RunVorlis({"*.hmp"}, dir.path).output),
              std::vector<std::string>{"<z.hmp>"});
    EXPECT_EQ(RunVorlis({"folder.hmp"}, dir.path).output, "") << "a named directory";
    EXPECT_EQ(RunVorlis({"*"}, dir.path).output.find("<."), std::string::npos)
        << "\".\" and \"..\" are never converted";
}

TEST(Search, SubDirectoryPathsAndOutputsStayTogether) {
    TempDir dir;
    fs::create_directories(dir.path / "designs" / "old");
    WriteFile(dir.path / "designs" / "old" / "ab", kDesign);
    WriteFile(dir.path / "designs" / "old" / "WARDEN.HMP", kDesign);
    const auto result = RunVorlis({"/t", Native("designs|old|*")}, dir.path);
    EXPECT_EQ(
        Sorted(PathLines(result.output)),
        (std::vector<std::string>{Native("<designs|old|WARDEN.HMP>"), Native("<designs|old|ab>")}));
    EXPECT_TRUE(fs::exists(dir.path / "designs" / "old" / "WARDEN.MTF"));
    EXPECT_TRUE(fs::exists(dir.path / "designs" / "old" / "WARDEN.TXT"));
    // "ab" has fewer than four characters: its outputs are ".MTF" beside it.
    EXPECT_TRUE(fs::exists(dir.path / "designs" / "old" / ".MTF"));
    EXPECT_FALSE(fs::exists(dir.path / "designs" / "o.MTF"));
}

TEST(Batch, OutputNamesReplaceTheLastFourCharactersOfTheName) {
    const struct {
        const char* path;
        const char* mtf;
        const char* txt;
    } cases[] = {
        {"atlas.hmp", "atlas.MTF", "atlas.TXT"}, // always upper case
        {"WARDEN.HMP", "WARDEN.MTF", "WARDEN.TXT"},
        {"abc.h", "a.MTF", "a.TXT"}, // four characters go, whatever they are
        {"design", "de.MTF", "de.TXT"},
        {"abcd", ".MTF", ".TXT"},
        {"ab", ".MTF", ".TXT"},
        {"", ".MTF", ".TXT"},
        // '|' is the platform's separator: the directory part is never eaten into.
        {"sub|ab", "sub|.MTF", "sub|.TXT"},
        {"a.b|c.hmp", "a.b|c.MTF", "a.b|c.TXT"},
        {"x|y|WARDEN.HMP", "x|y|WARDEN.MTF", "x|y|WARDEN.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OutputName(Native(c.path), ".MTF"), Native(c.mtf));
        EXPECT_EQ(OutputName(Native(c.path), ".TXT"), Native(c.txt));
    }
}

TEST(Batch, MtfFileThatCannotBeOpenedStopsThatFileOnly) {
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    fs::create_directory(dir.path / "a.MTF"); // no file can be opened under this name
    WriteFile(dir.path / "b.hmp", kDesign);
    const auto result = RunVorlis({"*.hmp"}, dir.path);
    EXPECT_TRUE(StartsWith(
        result.output, PlatformText("<a.hmp>\nOutput File Open Fail\n<b.hmp>\nVersion: V4.00\n")))
        << "no trace for the file whose output failed";
    EXPECT_TRUE(fs::exists(dir.path / "b.MTF"));
    EXPECT_EQ(result.status, 0);
}

TEST(Batch, EmptyFileIsConverted) {
    TempDir dir;
    WriteFile(dir.path / "empty.hmp", "");
    const auto result = RunVorlis({"empty.hmp"}, dir.path);
    EXPECT_TRUE(StartsWith(result.output, PlatformText("<empty.hmp>\nVersion: \n")));
    EXPECT_TRUE(StartsWith(ReadFile(dir.path / "empty.MTF"), PlatformText("Version:1.0\n\n\n\n")));
}

TEST(Batch, ExistingMtfFileIsReplaced) {
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    WriteFile(dir.path / "a.MTF", std::string(10000, 'x'));
    RunVorlis({"a.hmp"}, dir.path);
    const std::string mtf = ReadFile(dir.path / "a.MTF");
    EXPECT_TRUE(StartsWith(mtf, PlatformText("Version:1.0\nTest\nTST-1\n")));
    EXPECT_EQ(mtf.find('x'), std::string::npos);
}

TEST(Batch, OutputsOfTheBatchNeverBecomeItsInputs) {
    // "*" would match a.MTF and a.TXT once they exist; all matches are listed first.
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    const auto result = RunVorlis({"/t", "*"}, dir.path);
    EXPECT_EQ(PathLines(result.output), std::vector<std::string>{"<a.hmp>"});
    EXPECT_TRUE(fs::exists(dir.path / "a.MTF"));
}

TEST(Batch, ShellExpandedNamesAreEachAFilespec) {
    // A shell hands over "*.HMP" as several names; their joined text names nothing.
    TempDir dir;
    WriteFile(dir.path / "A.HMP", kDesign);
    WriteFile(dir.path / "B.HMP", kDesign);
    const auto result = RunVorlis({"B.HMP", "/t", "A.HMP"}, dir.path);
    EXPECT_EQ(PathLines(result.output), (std::vector<std::string>{"<B.HMP>", "<A.HMP>"}))
        << "in argument order";
    EXPECT_TRUE(fs::exists(dir.path / "A.TXT"));
    EXPECT_TRUE(fs::exists(dir.path / "B.TXT"));
}

TEST(Batch, JoinedNameWinsOverItsPieces) {
    TempDir dir;
    WriteFile(dir.path / "My Mech", kDesign);
    WriteFile(dir.path / "My", kDesign);
    WriteFile(dir.path / "Mech", kDesign);
    EXPECT_EQ(PathLines(RunVorlis({"My", "Mech"}, dir.path).output),
              std::vector<std::string>{"<My Mech>"});
}

TEST(Batch, NeverWritesOverTheInput) {
    const struct {
        const char* name;
        bool fluff;
    } refused[] = {
        {"x.MTF", false}, // its MTF name is its own name
        {"x.mtf", false}, // spelt differently, where the file system folds case, still itself
        {"y.TXT", true},  // with "/t" its TXT name is its own name
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.path / c.name, kDesign);
        std::vector<std::string> args = {c.name};
        if (c.fluff) args.insert(args.begin(), "/t");
        // On a file system that tells x.mtf from x.MTF the output is another file.
        if (!fs::exists(dir.path / OutputName(c.name, c.fluff ? ".TXT" : ".MTF"))) continue;
        const auto result = RunVorlis(args, dir.path);
        const std::string pathLine = std::string("<") + c.name + ">\n";
        EXPECT_EQ(result.output, PlatformText(pathLine + "Output File Is Input File\n"));
        EXPECT_EQ(ReadFile(dir.path / c.name), kDesign) << "the input is untouched";
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
            << "no output was created";
    }
}

TEST(Batch, NeverWritesOverTheInputThroughAnotherName) {
    TempDir dir;
    WriteFile(dir.path / "hard.hmp", kDesign);
    fs::create_hard_link(dir.path / "hard.hmp", dir.path / "hard.MTF");
    EXPECT_EQ(RunVorlis({"hard.hmp"}, dir.path).output,
              PlatformText("<hard.hmp>\nOutput File Is Input File\n"));
    EXPECT_EQ(ReadFile(dir.path / "hard.hmp"), kDesign);
}

TEST(Batch, TxtNamedInputIsConvertedWithoutTheSwitch) {
    // Without "/t" no TXT file is written, so an input named y.TXT is safe to read.
    TempDir dir;
    WriteFile(dir.path / "y.TXT", kDesign);
    const auto result = RunVorlis({"y.TXT"}, dir.path);
    EXPECT_TRUE(StartsWith(result.output, PlatformText("<y.TXT>\nVersion: V4.00\n")));
    EXPECT_TRUE(fs::exists(dir.path / "y.MTF"));
    EXPECT_EQ(ReadFile(dir.path / "y.TXT"), kDesign);
}

TEST(Batch, FailureOnOneFileDoesNotStopTheNext) {
    TempDir dir;
    WriteFile(dir.path / "1.MTF", kDesign); // refused: its output is itself
    WriteFile(dir.path / "2.hmp", kDesign);
    fs::create_directory(dir.path / "2.MTF"); // its output cannot be opened
    WriteFile(dir.path / "3.hmp", kDesign);
    const auto result = RunVorlis({"?.*"}, dir.path);
    EXPECT_EQ(Sorted(PathLines(result.output)),
              (std::vector<std::string>{"<1.MTF>", "<2.hmp>", "<3.hmp>"}));
    EXPECT_TRUE(fs::exists(dir.path / "3.MTF"));
    EXPECT_EQ(result.status, 0);
}

TEST(Batch, EveryFilespecIsListedBeforeTheFirstConversion) {
    // "a.hmp *" names nothing, so each piece is searched; "*" must not see the a.MTF and
    // a.TXT that converting the first piece writes.
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    const auto result = RunVorlis({"/t", "a.hmp", "*"}, dir.path);
    EXPECT_EQ(PathLines(result.output), (std::vector<std::string>{"<a.hmp>", "<a.hmp>"}));
}

TEST(Batch, PiecesAreNotTriedWhenTheJoinedNameFindsADirectory) {
    // The joined name found an entry, if only a directory: the pieces are not searched.
    TempDir dir;
    fs::create_directory(dir.path / "My Mech");
    WriteFile(dir.path / "My", kDesign);
    WriteFile(dir.path / "Mech", kDesign);
    EXPECT_EQ(RunVorlis({"My", "Mech"}, dir.path).output, "");
}

} // namespace
