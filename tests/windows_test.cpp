// What only the program's own platform does: the search is FindFirstFileA's (letter
// case ignored, a directory part only up to the last backslash), a file's identity
// is its volume and file index, and every line end of the three outputs is CR LF.
// Expected texts follow from those rules and from the path line "<%s>\n".

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "driver/batch.h"
#include "platform/file_search.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

// A design whose fluff text is "Hello", a full stop, "World" and a CR LF pair that
// ends the file: the TXT file and the echo get the two lines Hello and World.
const std::string kDesign = [] {
    hmp_builder::Design design;
    design.fluff = "Hello.World\r\n";
    return hmp_builder::BuildHmp(design);
}();

std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// Every line feed comes with the carriage return before it, and no carriage return
// stands alone: each line ends in CR LF, none in a bare LF.
void ExpectOnlyCrLfLineEnds(const std::string& text) {
    const std::size_t lineEnds = Count(text, "\r\n");
    EXPECT_GT(lineEnds, 0u);
    EXPECT_EQ(Count(text, "\n"), lineEnds);
    EXPECT_EQ(Count(text, "\r"), lineEnds);
}

bool HasName(const std::vector<SearchEntry>& entries, const std::string& name, bool isDirectory) {
    for (const SearchEntry& entry : entries)
        if (entry.name == name && entry.isDirectory == isDirectory) return true;
    return false;
}

TEST(WindowsSearch, ListsEveryEntryWithItsDirectoryAttribute) {
    TempDir dir;
    fs::create_directory(dir.path / "sub");
    WriteFile(dir.path / "a.hmp", kDesign);
    const std::vector<SearchEntry> entries = FindMatches(dir.path.string() + "\\*").entries;
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_TRUE(HasName(entries, ".", true));
    EXPECT_TRUE(HasName(entries, "..", true));
    EXPECT_TRUE(HasName(entries, "sub", true));
    EXPECT_TRUE(HasName(entries, "a.hmp", false));
}

TEST(WindowsSearch, KeepsTheEntryOfTheFirstCall) {
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    WriteFile(dir.path / "b.hmp", kDesign);
    // A name without wildcards has one entry, and only FindFirstFileA reports it.
    const std::vector<SearchEntry> single = FindMatches(dir.path.string() + "\\B.HMP").entries;
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].name, "b.hmp") << "the name as stored, not as asked for";
    EXPECT_FALSE(single[0].isDirectory);
    EXPECT_TRUE(FindMatches(dir.path.string() + "\\*.xyz").entries.empty());
    EXPECT_TRUE(FindMatches(dir.path.string() + "\\missing\\*").entries.empty());
    EXPECT_TRUE(FindMatches("").entries.empty());
}

TEST(WindowsBatch, LowerCasePatternFindsUpperCaseNameAndSkipsDirectories) {
    TempDir dir;
    WriteFile(dir.path / "WARDEN.HMP", kDesign);
    fs::create_directory(dir.path / "folder.hmp");
    const auto result = RunVorlis({"*.hmp"}, dir.path);
    EXPECT_EQ(result.output.substr(0, 14), "<WARDEN.HMP>\r\n");
    EXPECT_EQ(Count(result.output, "<"), 1u) << "one path line: the directory is skipped";
    EXPECT_TRUE(fs::exists(dir.path / "WARDEN.MTF"));
    EXPECT_EQ(result.status, 0);
}

TEST(WindowsBatch, BackslashDirectoryPartGoesIntoPathsAndOutputs) {
    TempDir dir;
    fs::create_directories(dir.path / "designs" / "old");
    WriteFile(dir.path / "designs" / "old" / "WARDEN.HMP", kDesign);
    const struct {
        std::string fileSpec;
        std::string pathLine;
    } cases[] = {
        {"designs\\old\\*.hmp", "<designs\\old\\WARDEN.HMP>\r\n"},
        {dir.path.string() + "\\designs\\old\\w*",
         "<" + dir.path.string() + "\\designs\\old\\WARDEN.HMP>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSpec);
        fs::remove(dir.path / "designs" / "old" / "WARDEN.MTF");
        fs::remove(dir.path / "designs" / "old" / "WARDEN.TXT");
        const auto result = RunVorlis({"/t", c.fileSpec}, dir.path);
        EXPECT_EQ(result.output.substr(0, c.pathLine.size()), c.pathLine);
        EXPECT_TRUE(fs::exists(dir.path / "designs" / "old" / "WARDEN.MTF"));
        EXPECT_EQ(ReadFile(dir.path / "designs" / "old" / "WARDEN.TXT"), "Hello\r\nWorld\r\n");
        EXPECT_FALSE(fs::exists(dir.path / "WARDEN.MTF"));
    }
}

TEST(WindowsBatch, ForwardSlashDoesNotEndTheDirectoryPart) {
    TempDir dir;
    fs::create_directories(dir.path / "designs");
    WriteFile(dir.path / "designs" / "WARDEN.HMP", kDesign);
    // The search looks in designs, but the path is the bare name, which the current
    // directory does not hold.
    const auto result = RunVorlis({"designs/*.hmp"}, dir.path);
    EXPECT_EQ(result.output, "<WARDEN.HMP>\r\nInput File Open Fail\r\n");
    EXPECT_FALSE(fs::exists(dir.path / "designs" / "WARDEN.MTF"));
    EXPECT_FALSE(fs::exists(dir.path / "WARDEN.MTF"));
}

TEST(WindowsBatch, OutputNamesKeepTheBackslashDirectoryPart) {
    const struct {
        const char* path;
        const char* mtf;
    } cases[] = {
        {"designs\\old\\atlas.hmp", "designs\\old\\atlas.MTF"},
        {"designs\\ab", "designs\\.MTF"}, // a short name never eats into the directory
        {"C:ab", ".MTF"},                 // a drive colon is no separator
        {"designs/ab", "design.MTF"},     // nor is a forward slash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OutputName(c.path, ".MTF"), c.mtf);
    }
}

TEST(WindowsBatch, EveryLineEndOfTheThreeOutputsIsCrLf) {
    TempDir dir;
    WriteFile(dir.path / "WARDEN.HMP", kDesign);
    const auto result = RunVorlis({"/t", "WARDEN.HMP"}, dir.path);

    EXPECT_EQ(ReadFile(dir.path / "WARDEN.TXT"), "Hello\r\nWorld\r\n");

    const std::string mtf = ReadFile(dir.path / "WARDEN.MTF");
    EXPECT_EQ(mtf.substr(0, 13), "Version:1.0\r\n");
    // No weapons and every enumerated value with a text: 145 lines, the last of them
    // the blank line after the twelfth Right Leg slot.
    EXPECT_EQ(Count(mtf, "\r\n"), 145u);
    EXPECT_EQ(mtf.substr(mtf.size() - 4), "\r\n\r\n");
    ExpectOnlyCrLfLineEnds(mtf);

    const std::string& console = result.output;
    EXPECT_EQ(console.substr(0, 14), "<WARDEN.HMP>\r\n");
    const std::string echo = "\r\nHello\r\nWorld\r\n";
    ASSERT_GT(console.size(), echo.size());
    EXPECT_EQ(console.substr(console.size() - echo.size()), echo);
    ExpectOnlyCrLfLineEnds(console);
}

TEST(WindowsBatch, InputHeldOpenElsewhereFailsAloneAndLeavesItsMtfFile) {
    TempDir dir;
    WriteFile(dir.path / "1.hmp", kDesign);
    WriteFile(dir.path / "1.MTF", "an earlier conversion");
    WriteFile(dir.path / "2.hmp", kDesign);
    // Held open with no sharing at all, as another program may hold a file: vorlis
    // cannot open it for reading.
    const HANDLE held = CreateFileA((dir.path / "1.hmp").string().c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto result = RunVorlis({"*.hmp"}, dir.path);
    CloseHandle(held);
    const std::string start = "<1.hmp>\r\nInput File Open Fail\r\n<2.hmp>\r\n";
    EXPECT_EQ(result.output.substr(0, start.size()), start);
    EXPECT_EQ(ReadFile(dir.path / "1.MTF"), "an earlier conversion");
    EXPECT_TRUE(fs::exists(dir.path / "2.MTF"));
    EXPECT_EQ(result.status, 0);
}

TEST(WindowsBatch, InputNamedLikeItsOwnOutputIsRefused) {
    const struct {
        const char* input;
        std::vector<std::string> args;
    } cases[] = {
        {"x.MTF", {"x.MTF"}},
        {"x.mtf", {"x.mtf"}}, // names ignore case: x.MTF is this very file
        {"x.TXT", {"/t", "x.TXT"}},
        {"x.txt", {"x.txt", "/t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        WriteFile(dir.path / c.input, kDesign);
        const auto result = RunVorlis(c.args, dir.path);
        EXPECT_EQ(result.output, "<" + std::string(c.input) + ">\r\nOutput File Is Input File\r\n");
        EXPECT_EQ(ReadFile(dir.path / c.input), kDesign) << "the input is untouched";
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
            << "no other file was made";
    }
}

TEST(WindowsPlatform, SameFileIsKnownByItsIdentityNotItsSpelling) {
    TempDir dir;
    WriteFile(dir.path / "a.hmp", kDesign);
    WriteFile(dir.path / "b.hmp", kDesign);
    fs::create_directory(dir.path / "sub");
    fs::create_hard_link(dir.path / "a.hmp", dir.path / "second name.hmp");
    const std::string base = dir.path.string();
    InputFile input = OpenInput(base + "\\a.hmp");
    ASSERT_NE(input.stream, nullptr);
    const struct {
        std::string path;
        bool same;
    } cases[] = {
        {base + "\\a.hmp", true},
        {base + "\\A.HMP", true},
        {base + "\\sub\\..\\.\\a.hmp", true},
        {base + "/a.hmp", true},
        {base + "\\second name.hmp", true}, // another name of the same file
        {base + "\\b.hmp", false},          // same bytes, another file
        {base + "\\missing.hmp", false},
        {base + "\\sub", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LookAtOutput(input, c.path).isInput, c.same);
    }
    std::fclose(input.stream);
}

} // namespace
