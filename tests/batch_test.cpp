// The command line and the batch, run through the real program in a private
// directory. Expected console texts come from the rules: the path line "<%s>\n",
// the two open failures, the refusal to overwrite the input, the usage screen.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>    // open
#include <sys/stat.h> // mkfifo
#include <unistd.h>   // read, close
#endif

#include "driver/batch.h"
#include "platform/file_search.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using hmp_builder::DesignNamed;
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

// A FIFO named `path`; false where the platform has none.
bool MakeFifo(const fs::path& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    return mkfifo(path.c_str(), 0600) == 0;
#endif
}

// Symbolic links, dangling ones included, and the matching rules of our own search
// exist only off Windows; the Windows tests cover the system's search.
#ifdef _WIN32
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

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

TEST(Search, MatchesWildcardsWithoutRegardToCase) {
    if (!kPosix) GTEST_SKIP() << "the system's search has rules of its own";
    const struct {
        const char* pattern;
        std::vector<std::string> paths; // in byte order of the names
    } cases[] = {
        {"*.hmp", {"<Bulwark.Hmp>", "<WARDEN.HMP>", "<kestrel.hmp>", "<\xE9t\xE9.hmp>"}},
        {"warden.hmp", {"<WARDEN.HMP>"}},
        {"?ARDEN.*", {"<WARDEN.HMP>"}},
        {"*L*", {"<Bulwark.Hmp>", "<kestrel.hmp>"}},
        {"a?.hmp*", {"<ab.hmpx>"}},
        {"*.h?p", {"<Bulwark.Hmp>", "<WARDEN.HMP>", "<kestrel.hmp>", "<\xE9t\xE9.hmp>"}},
        {".*.hmp", {"<.hidden.hmp>"}}, // a leading dot must be asked for
        {"*hidden*", {}},
        {"WARDEN*.HMP", {"<WARDEN.HMP>"}}, // '*' may match nothing at all
        {"?WARDEN.HMP", {}},               // '?' never does
        {"**.?m?", {"<Bulwark.Hmp>", "<WARDEN.HMP>", "<kestrel.hmp>", "<\xE9t\xE9.hmp>"}},
        {"?t?.HMP", {"<\xE9t\xE9.hmp>"}}, // '?' is one byte, whatever its value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        TempDir dir; // afresh: the outputs of one case must not be matched by the next
        for (const char* name :
             {"WARDEN.HMP", "kestrel.hmp", "Bulwark.Hmp", "notes.txt", "ab.hmpx", ".hidden.hmp",
              "\xE9t\xE9.hmp"}) // a byte above 0x7F sorts after every ASCII letter
            WriteFile(dir.path / name, kDesign);
        EXPECT_EQ(PathLines(RunVorlis({c.pattern}, dir.path).output), c.paths);
    }
}

TEST(Search, DirectoriesAreSkipped) {
    TempDir dir;
    fs::create_directory(dir.path / "folder.hmp");
    if (kPosix) { // a link to a directory is a directory
        fs::create_directory(dir.path / "target");
        fs::create_directory_symlink(dir.path / "target", dir.path / "link.hmp");
    }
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

TEST(Batch, InputThatCannotBeOpenedLeavesItsMtfFileAlone) {
    if (!kPosix) GTEST_SKIP() << "needs a dangling symbolic link";
    TempDir dir;
    fs::create_symlink(dir.path / "nowhere", dir.path / "gone.hmp"); // leads nowhere
    WriteFile(dir.path / "gone.MTF", "keep me");
    WriteFile(dir.path / "next.hmp", kDesign);
    const auto result = RunVorlis({"*.hmp"}, dir.path);
    EXPECT_TRUE(
        StartsWith(result.output, PlatformText("<gone.hmp>\nInput File Open Fail\n<next.hmp>\n")));
    EXPECT_EQ(ReadFile(dir.path / "gone.MTF"), "keep me");
    EXPECT_TRUE(fs::exists(dir.path / "next.MTF")) << "the batch goes on";
    EXPECT_EQ(result.status, 0);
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

TEST(Batch, ShellExpandedFormConvertsWhatTheQuotedFormDoes) {
    if (!kPosix) GTEST_SKIP() << "a Windows shell hands the wildcard over as it is";
    // What a shell makes of *.HMP here: the names in byte order, one argument each.
    const std::vector<std::string> names = {"A.HMP", "B.HMP", "C.HMP"};
    const auto convert = [&](const std::vector<std::string>& args) {
        TempDir dir;
        for (const std::string& name : names) WriteFile(dir.path / name, DesignNamed(name));
        const std::string console = RunVorlis(args, dir.path).output;
        std::vector<std::string> outputs;
        for (const std::string& name : names)
            for (const char* extension : {".MTF", ".TXT"})
                outputs.push_back(ReadFile(dir.path / OutputName(name, extension)));
        return std::make_pair(console, outputs);
    };
    const auto quoted = convert({"/t", "*.HMP"});
    const auto expanded = convert({"/t", "A.HMP", "B.HMP", "C.HMP"});
    EXPECT_EQ(PathLines(quoted.first), (std::vector<std::string>{"<A.HMP>", "<B.HMP>", "<C.HMP>"}));
    EXPECT_EQ(expanded.first, quoted.first) << "the same console, byte for byte";
    EXPECT_EQ(expanded.second, quoted.second) << "the same MTF and TXT files";
    EXPECT_NE(quoted.first.find("Mech Name: B.HMP\n"), std::string::npos);

    // A name given twice is converted twice, where it stands.
    const auto twice = convert({"/t", "B.HMP", "A.HMP", "B.HMP"});
    EXPECT_EQ(PathLines(twice.first), (std::vector<std::string>{"<B.HMP>", "<A.HMP>", "<B.HMP>"}));
}

TEST(Batch, EachShellExpandedNameFindsWhatItWouldFindAlone) {
    // However many names share a directory, each one finds what it would find as the
    // only filespec: every entry that its letters match in any case, in byte
    // order; the names in argument order, whichever directory they name.
    if (!kPosix) GTEST_SKIP() << "names that differ only in case cannot live side by side";
    TempDir dir;
    fs::create_directory(dir.path / "sub");
    for (const char* name : {"WARDEN.HMP", "Warden.hmp", "kestrel.hmp", ".hidden.hmp",
                             "sub/Atlas.HMP", "sub/atlas.hmp", "sub/zeta.hmp"})
        WriteFile(dir.path / name, kDesign);
    fs::create_directory(dir.path / "Folder.hmp");
    const auto result =
        RunVorlis({"sub/ATLAS.HMP", "kestrel.hmp", "warden.hmp", "sub/z*", "missing.hmp",
                   "folder.HMP", "kestrel.hmp", ".HIDDEN.hmp", "*.HMP", "nowhere/a.hmp"},
                  dir.path);
    EXPECT_EQ(PathLines(result.output),
              (std::vector<std::string>{
                  "<sub/Atlas.HMP>", "<sub/atlas.hmp>",            // sub/ATLAS.HMP: 'A' before 'a'
                  "<kestrel.hmp>",                                 // kestrel.hmp
                  "<WARDEN.HMP>", "<Warden.hmp>",                  // warden.hmp
                  "<sub/zeta.hmp>",                                // sub/z*
                  "<kestrel.hmp>",                                 // kestrel.hmp again
                  "<.hidden.hmp>",                                 // a dot asked for
                  "<WARDEN.HMP>", "<Warden.hmp>", "<kestrel.hmp>", // *.HMP: no hidden name
              })); // the directory and the missing go
    EXPECT_EQ(result.status, 0);
}

// What each filespec of a search of several found, taken out of the one list that
// holds them all; that list must hold them filespec after filespec.
struct FoundFor {
    std::vector<std::pair<std::string, bool>> entries; // name, is a directory
    std::string listError;
};
std::vector<FoundFor> SearchEach(const std::vector<std::string>& fileSpecs) {
    std::vector<const char*> pointers;
    for (const std::string& fileSpec : fileSpecs) pointers.push_back(fileSpec.c_str());
    const SearchResults found = FindMatchesOfEach(pointers);
    const auto byNumber = [](const auto& a, const auto& b) {
        return a.fileSpecNumber < b.fileSpecNumber;
    };
    EXPECT_TRUE(std::is_sorted(found.entries.begin(), found.entries.end(), byNumber));
    EXPECT_TRUE(std::is_sorted(found.listErrors.begin(), found.listErrors.end(), byNumber));
    std::vector<FoundFor> each(fileSpecs.size());
    for (const SearchEntry& entry : found.entries)
        each.at(entry.fileSpecNumber).entries.emplace_back(entry.name, entry.isDirectory);
    for (const ListError& error : found.listErrors) {
        FoundFor& of = each.at(error.fileSpecNumber);
        EXPECT_EQ(of.listError, "") << "one reason for each filespec";
        of.listError = error.reason;
    }
    return each;
}

TEST(Search, SeveralFilespecsAnswerEachAsAlone) {
    if (!kPosix) GTEST_SKIP() << "the system's search has rules of its own";
    TempDir dir;
    fs::create_directory(dir.path / "sub");
    for (const char* name : {"b.hmp", "B.HMP", "sub/c.hmp"}) WriteFile(dir.path / name, kDesign);
    fs::create_directory(dir.path / "sub" / "d.hmp");
    const std::string base = dir.path.string() + "/";
    const std::vector<std::string> fileSpecs = {base + "sub/*",
                                                base + "B.hmp",
                                                base + "sub/",
                                                base + "none/x",
                                                base + "b.HMP",
                                                base + "sub/D.HMP",
                                                base + std::string(300, 'x') + "/b.hmp"};
    const std::vector<FoundFor> found = SearchEach(fileSpecs);
    const std::vector<std::vector<std::pair<std::string, bool>>> expected = {
        {{"c.hmp", false}, {"d.hmp", true}}, // directories are reported as such
        {{"B.HMP", false}, {"b.hmp", false}},
        {}, // no last component: nothing to match
        {}, // a missing directory holds nothing, and is no failure
        {{"B.HMP", false}, {"b.hmp", false}},
        {{"d.hmp", true}},
        {}, // a name too long for the system cannot be a directory: no failure either
    };
    for (std::size_t i = 0; i < fileSpecs.size(); ++i) {
        SCOPED_TRACE(fileSpecs[i]);
        EXPECT_EQ(found[i].entries, expected[i]);
        EXPECT_EQ(found[i].listError, "");
    }
}

TEST(Search, ADirectoryThatCannotBeListedSaysWhy) {
    if (!kPosix) GTEST_SKIP() << "needs symbolic links";
    TempDir dir;
    fs::create_directory_symlink("loop", dir.path / "loop"); // leads back to itself
    WriteFile(dir.path / "a.hmp", kDesign);
    const std::string base = dir.path.string() + "/";
    const std::vector<FoundFor> found =
        SearchEach({base + "loop/*", base + "a.hmp", base + "loop/a.hmp"});
    for (std::size_t i : {0u, 2u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].listError, std::strerror(ELOOP));
        EXPECT_TRUE(found[i].entries.empty());
    }
    EXPECT_EQ(found[1].listError, "") << "another directory is listed as ever";
    EXPECT_EQ(found[1].entries, (std::vector<std::pair<std::string, bool>>{{"a.hmp", false}}));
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
    if (!kPosix) return;
    WriteFile(dir.path / "soft.hmp", kDesign);
    fs::create_symlink(dir.path / "soft.hmp", dir.path / "soft.TXT");
    EXPECT_EQ(RunVorlis({"/t", "soft.hmp"}, dir.path).output,
              PlatformText("<soft.hmp>\nOutput File Is Input File\n"));
    EXPECT_EQ(ReadFile(dir.path / "soft.hmp"), kDesign);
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

TEST(Batch, SpecialFilesDoNotHoldUpTheBatch) {
    // A FIFO would block an open until its other end appears: as an input it is refused,
    // as an MTF output it fails to open, as a TXT output the fluff text is passed over
    // with a failure line.
    if (!kPosix) GTEST_SKIP() << "no FIFOs in a Windows directory";
    TempDir dir;
    hmp_builder::Design withFluff;
    withFluff.fluff = "Hi.\r\n";
    const std::string design = hmp_builder::BuildHmp(withFluff);
    for (const char* name : {"a.hmp", "b.hmp", "c.hmp"}) WriteFile(dir.path / name, design);
    for (const char* fifo : {"a.MTF", "b.TXT", "fifo.hmp"}) ASSERT_TRUE(MakeFifo(dir.path / fifo));
    const auto result = RunVorlis({"/t", "*.hmp"}, dir.path);
    const std::string& out = result.output;
    EXPECT_TRUE(StartsWith(out, "<a.hmp>\nOutput File Open Fail\n<b.hmp>\nVersion: V4.00\n"));
    EXPECT_NE(out.find("Tonnage:50\n\nText File Open Fail\n<c.hmp>\n"), std::string::npos)
        << "no echo for b.hmp";
    const std::string ending = "Tonnage:50\n\nHi\n\n<fifo.hmp>\nInput File Open Fail\n";
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), ending.size())), ending);
    EXPECT_TRUE(StartsWith(ReadFile(dir.path / "b.MTF"), "Version:1.0\n"));
    EXPECT_EQ(ReadFile(dir.path / "c.TXT"), "Hi\n\n");
    EXPECT_TRUE(fs::is_fifo(dir.path / "a.MTF"));
    EXPECT_EQ(result.status, 0);
}

TEST(Batch, AFifoThatIsReadGetsTheWholeText) {
    // The open of a FIFO must not wait for a reader, but once it is open the writes
    // must: a text longer than the pipe holds arrives whole at a reader that is slow
    // to start.
    if (!kPosix) GTEST_SKIP() << "no FIFOs in a Windows directory";
    TempDir dir;
    hmp_builder::Design design;
    design.fluff = std::string(300000, 'x') + "\r\n";
    WriteFile(dir.path / "a.hmp", hmp_builder::BuildHmp(design));
#ifndef _WIN32
    ASSERT_TRUE(MakeFifo(dir.path / "a.TXT"));
    // Opened before the program runs, so that its open finds a reader.
    const int fifo = open((dir.path / "a.TXT").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    std::atomic<bool> finished = false;
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let the pipe fill
        char bytes[4096];
        for (;;) {
            const ssize_t got = read(fifo, bytes, sizeof bytes);
            if (got > 0) {
                received.append(bytes, static_cast<std::size_t>(got));
            } else if (got == 0 && finished) {
                break; // the program has closed its end and ended
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    const auto result = RunVorlis({"/t", "a.hmp"}, dir.path);
    finished = true;
    reader.join();
    close(fifo);
    // The last byte is never written; the CR before it ends the line.
    EXPECT_EQ(received, std::string(300000, 'x') + "\n");
    EXPECT_EQ(result.output.find("Fail"), std::string::npos);
    EXPECT_TRUE(StartsWith(ReadFile(dir.path / "a.MTF"), "Version:1.0\n"));
#endif
}

} // namespace
