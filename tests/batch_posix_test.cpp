// The batch where only POSIX shows it: symbolic links (dangling ones and loops among
// them), FIFOs, names that differ only in case side by side, a shell that expands the
// wildcard, and the matching rules of our own search (the Windows tests cover the
// system's). Built off Windows only. Expected texts come from the rules.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>    // open
#include <sys/stat.h> // mkfifo
#include <unistd.h>   // read, close

#include "driver/batch.h"
#include "platform/file_search.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using hmp_builder::DesignNamed;
using test_files::PathLines;
using test_files::PlatformText;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::StartsWith;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kDesign = hmp_builder::BuildHmp(hmp_builder::Design{});

bool MakeFifo(const fs::path& path) { return mkfifo(path.c_str(), 0600) == 0; }

TEST(Search, MatchesWildcardsWithoutRegardToCase) {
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

TEST(Batch, InputThatCannotBeOpenedLeavesItsMtfFileAlone) {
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

TEST(Batch, ShellExpandedFormConvertsWhatTheQuotedFormDoes) {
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
    bool nameTooLong = false;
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
        of.nameTooLong = error.nameTooLong;
    }
    return each;
}

TEST(Search, SeveralFilespecsAnswerEachAsAlone) {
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
        {}, // a name too long for the system: nothing listed, and the reason below
    };
    for (std::size_t i = 0; i < fileSpecs.size(); ++i) {
        SCOPED_TRACE(fileSpecs[i]);
        EXPECT_EQ(found[i].entries, expected[i]);
        const bool tooLong = i + 1 == fileSpecs.size();
        // The batch decides whether that counts as missing: the search tells it apart.
        EXPECT_EQ(found[i].listError, tooLong ? std::strerror(ENAMETOOLONG) : "");
        EXPECT_EQ(found[i].nameTooLong, tooLong);
    }
}

// Letters match in either case, from A to Z; the bytes next to them ('@' and '[' before
// and after the capitals, '`' and '{' around the small letters) are no letters and
// match only themselves, with wildcards and without.
TEST(Search, LetterCaseFoldsFromAToZOnly) {
    TempDir dir;
    for (const char* name : {"ZETA.HMP", "alpha.hmp", "[Z].hmp", "@A.hmp"})
        WriteFile(dir.path / name, kDesign);
    const std::string base = dir.path.string() + "/";
    const struct {
        const char* pattern;
        std::vector<std::pair<std::string, bool>> found;
    } cases[] = {
        {"zeta.hmp", {{"ZETA.HMP", false}}},
        {"ZeTa.HmP", {{"ZETA.HMP", false}}},
        {"ALPHA.HMP", {{"alpha.hmp", false}}},
        {"[z].HMP", {{"[Z].hmp", false}}},
        {"@a.hmp", {{"@A.hmp", false}}},
        {"{z}.hmp", {}},
        {"`a.hmp", {}},
        {"z*", {{"ZETA.HMP", false}}},
        {"{*", {}},
        {"`*", {}},
        {"?A.HMP", {{"@A.hmp", false}}},
    };
    // All in one search, so that the names without wildcards are looked up among each
    // other as a shell's names are.
    std::vector<std::string> fileSpecs;
    for (const auto& c : cases) fileSpecs.push_back(base + c.pattern);
    const std::vector<FoundFor> found = SearchEach(fileSpecs);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pattern);
        EXPECT_EQ(found[i].entries, cases[i].found);
        EXPECT_EQ(found[i].listError, "");
    }
}

TEST(Search, ADirectoryThatCannotBeListedSaysWhy) {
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

TEST(Batch, SpecialFilesDoNotHoldUpTheBatch) {
    // A FIFO would block an open until its other end appears: as an input it is refused,
    // as an MTF output it fails to open, as a TXT output the fluff text is passed over
    // with a failure line.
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
    TempDir dir;
    hmp_builder::Design design;
    design.fluff = std::string(300000, 'x') + "\r\n";
    WriteFile(dir.path / "a.hmp", hmp_builder::BuildHmp(design));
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
}

TEST(Search, LinksToDirectoriesAreSkipped) {
    TempDir dir;
    fs::create_directory(dir.path / "target"); // a link to a directory is a directory
    fs::create_directory_symlink(dir.path / "target", dir.path / "link.hmp");
    WriteFile(dir.path / "z.hmp", kDesign);
    EXPECT_EQ(PathLines(RunVorlis({"*.hmp"}, dir.path).output),
              std::vector<std::string>{"<z.hmp>"});
}

TEST(Batch, NeverWritesOverTheInputThroughALink) {
    TempDir dir;
    WriteFile(dir.path / "soft.hmp", kDesign);
    fs::create_symlink(dir.path / "soft.hmp", dir.path / "soft.TXT");
    EXPECT_EQ(RunVorlis({"/t", "soft.hmp"}, dir.path).output,
              PlatformText("<soft.hmp>\nOutput File Is Input File\n"));
    EXPECT_EQ(ReadFile(dir.path / "soft.hmp"), kDesign);
}

} // namespace
