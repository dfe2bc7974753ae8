// What only the program's own platform does: the search is the system's (letter case
// ignored, a directory part up to the last backslash or slash), a file's identity is its
// volume and file index, every line end of the three outputs is CR LF, a name is
// opened as the directory holds it (never by a best-fit ANSI form), the console shows
// a path in the ANSI code page with '?' for what that lacks, and reserved device names
// and handles that are not disk files are refused. Expected texts follow from those
// rules and from the path line "<%s>\n"; the shown forms are those of code page 1252.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "driver/batch.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/windows_names.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"
#include "tests/support/windows_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_files::FindMatches;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

// The plain design, its mech named "Test", with the fluff text that gives the lines
// Hello and World.
const std::string kDesign = windows_fixture::HelloWorldDesign("Test");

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
    // A name without wildcards has one entry, and only the search's first call reports it.
    const std::vector<SearchEntry> single = FindMatches(dir.path.string() + "\\B.HMP").entries;
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].name, "b.hmp") << "the name as stored, not as asked for";
    EXPECT_FALSE(single[0].isDirectory);
    EXPECT_TRUE(FindMatches(dir.path.string() + "\\*.xyz").entries.empty());
    EXPECT_TRUE(FindMatches(dir.path.string() + "\\missing\\*").entries.empty());
    EXPECT_TRUE(FindMatches("").entries.empty());
}

// A piece of a split filespec whose directory part is too long for the system names no
// folder that a shell could have expanded it from: it only matches nothing, whether
// the system finds no such folder there (Wine, a component too long for NTFS) or
// tells a name too long (a path beyond the system's limit, IsNameTooLong).
TEST(WindowsBatch, APieceWhoseDirectoryPartIsTooLongMatchesNothing) {
    TempDir dir;
    WriteFile(dir.path / "A.HMP", kDesign);
    const std::string tooLong = std::string(300, 'x') + "\\*.HMP";
    const auto run = RunVorlis({"A.HMP", tooLong}, dir.path);
    EXPECT_EQ(run.errors,
              test_files::PlatformText("vorlis: no file matches \"" + tooLong + "\"\n"));
    EXPECT_EQ(test_files::PathLines(run.output), std::vector<std::string>{"<A.HMP>"});
    EXPECT_EQ(run.status, 0);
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

TEST(WindowsBatch, ForwardSlashEndsTheDirectoryPartToo) {
    TempDir dir;
    fs::create_directories(dir.path / "designs");
    WriteFile(dir.path / "designs" / "WARDEN.HMP", kDesign);
    // The search looks in designs, and the path names the file there.
    const auto result = RunVorlis({"designs/*.hmp"}, dir.path);
    EXPECT_EQ(result.output.substr(0, 29), "<designs/WARDEN.HMP>\r\nVersion");
    EXPECT_TRUE(fs::exists(dir.path / "designs" / "WARDEN.MTF"));
    EXPECT_FALSE(fs::exists(dir.path / "WARDEN.MTF"));
}

TEST(WindowsBatch, OutputNamesKeepTheDirectoryPart) {
    const struct {
        const char* path;
        const char* mtf;
    } cases[] = {
        {"designs\\old\\atlas.hmp", "designs\\old\\atlas.MTF"},
        {"designs\\ab", "designs\\.MTF"}, // a short name never eats into the directory
        {"C:ab", "C:.MTF"},               // nor into a drive's colon
        {"C:atlas.hmp", "C:atlas.MTF"},
        {"designs/ab", "designs/.MTF"}, // nor into a forward slash
        {"designs/old\\atlas.hmp", "designs/old\\atlas.MTF"},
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
    const InputFile input = OpenInput(base + "\\a.hmp");
    ASSERT_TRUE(input.stream.IsOpen());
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
}

// A handle that a child inherits, opened for sharing as a shell may open a file it
// redirects to: nothing in the sharing stops another open of the file.
HANDLE SharedHandle(const fs::path& file, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateFileW(file.wstring().c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs vorlis with `arguments` in `dir`, standard output into the existing file
// `console` and standard error into `errors`, both opened for sharing; the exit code.
DWORD RunWithSharedConsole(const std::wstring& arguments, const fs::path& dir,
                           const fs::path& console, const fs::path& errors) {
    const HANDLE input = SharedHandle("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = SharedHandle(console, GENERIC_WRITE, OPEN_EXISTING);
    const HANDLE error = SharedHandle(errors, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    std::wstring commandLine =
        L"\"" + fs::path(test_files::VorlisPath()).wstring() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    DWORD exitCode = 1000;
    if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
        error != INVALID_HANDLE_VALUE &&
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       dir.wstring().c_str(), &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "vorlis could not be started: error " << GetLastError();
    }
    for (const HANDLE handle : {input, output, error})
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return exitCode;
}

// An output name that is a second name of the console's file, which the parent shares
// for writing: the output is refused for what it is, with no reason of the system's
// (no sharing rule stopped it), and the console's file holds the console's text alone.
// The MTF open comes before the trace, the TXT open where the echo would begin; the
// trace ends with the tonnage and a blank line.
TEST(WindowsConsoleFile, OutputThatIsASharedConsoleFileIsRefused) {
    const struct {
        const char* output;
        std::wstring arguments;
        std::string consoleStart;
        std::string consoleEnd;
        std::string errors;
    } cases[] = {
        {"A.MTF", L"A.HMP", "<A.HMP>\r\nOutput File Open Fail\r\n", "",
         "vorlis: \"A.MTF\": Output File Open Fail\r\n"},
        {"A.TXT", L"/t A.HMP", "<A.HMP>\r\nVersion: V4.00\r\n",
         "\r\nTonnage:50\r\n\r\nText File Open Fail\r\n",
         "vorlis: \"A.TXT\": Text File Open Fail\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        TempDir dir;
        WriteFile(dir.path / "A.HMP", kDesign);
        const fs::path console = dir.path / "console.log";
        WriteFile(console, "");
        fs::create_hard_link(console, dir.path / c.output);
        const DWORD exitCode =
            RunWithSharedConsole(c.arguments, dir.path, console, dir.path / "errors.log");
        EXPECT_EQ(exitCode, 0u);
        const std::string shown = ReadFile(console);
        EXPECT_TRUE(test_files::StartsWith(shown, c.consoleStart)) << shown.substr(0, 300);
        EXPECT_TRUE(test_files::EndsWith(shown, c.consoleEnd)) << shown.substr(0, 300);
        if (c.consoleEnd.empty()) {
            EXPECT_EQ(shown, c.consoleStart);
        }
        EXPECT_EQ(ReadFile(dir.path / "errors.log"), c.errors);
        EXPECT_EQ(ReadFile(dir.path / "A.HMP"), kDesign);
    }
}

} // namespace

namespace {

// ---- Names the ANSI code page lacks, and names of devices ----

using hmp_builder::DesignNamed;
using windows_fixture::kAnsi1252;
using windows_fixture::MtfStartOf;
using windows_fixture::U8;
using windows_fixture::U8Path;

std::wstring VerbatimPath(const fs::path& file) {
    return L"\\\\?\\" + fs::absolute(file).make_preferred().wstring();
}

// A file whose name Windows would otherwise take for something else (a device, a name
// with a trailing dot): the \\?\ form passes the name to the file system as it is.
// Removed the same way when it goes, since a plain removal would not find it (and is
// declared after the TempDir that holds it, so that it goes first).
struct VerbatimFile {
    VerbatimFile(const fs::path& file, const std::string& bytes) : path(VerbatimPath(file)) {
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        made = handle != INVALID_HANDLE_VALUE &&
               ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                           nullptr) &&
               written == bytes.size();
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    ~VerbatimFile() { DeleteFileW(path.c_str()); }
    VerbatimFile(const VerbatimFile&) = delete;
    VerbatimFile& operator=(const VerbatimFile&) = delete;
    std::wstring path;
    bool made = false;
};

// The names in `directory` as the system lists them, without "." and "..", sorted.
std::vector<std::string> Listing(const fs::path& directory) {
    std::vector<std::string> names;
    for (const SearchEntry& entry : FindMatches(directory.string() + "\\*").entries)
        if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// A file named "..＼notes.doc" (U+FF3C) is not "..\notes.doc": nothing in the parent
// directory is opened, emptied or made; the outputs lie beside the input.
TEST(WindowsNames, FullWidthBackslashTouchesNothingOutsideTheFolder) {
    TempDir dir;
    fs::create_directory(dir.path / "work");
    WriteFile(dir.path / "notes.TXT", "keep me");
    WriteFile(dir.path / "notes.doc", DesignNamed("Parent"));
    WriteFile(dir.path / "work" / U8Path(u8"..＼notes.doc"), kDesign);

    const auto result = RunVorlis({"/t", "*"}, dir.path / "work");
    const std::string pathLine = "<..?notes.doc>\r\n"; // in code page 1252
    if (kAnsi1252) {
        EXPECT_EQ(result.output.substr(0, pathLine.size()), pathLine);
    }
    EXPECT_EQ(Count(result.output, "<"), 1u);
    EXPECT_EQ(ReadFile(dir.path / "notes.TXT"), "keep me");
    EXPECT_EQ(Listing(dir.path), (std::vector<std::string>{"notes.TXT", "notes.doc", "work"}));
    EXPECT_EQ(ReadFile(dir.path / "work" / U8Path(u8"..＼notes.TXT")), "Hello\r\nWorld\r\n");
    const std::string mtf = ReadFile(dir.path / "work" / U8Path(u8"..＼notes.MTF"));
    EXPECT_EQ(mtf.substr(0, MtfStartOf("Test").size()), MtfStartOf("Test"));
}

// Each name is converted once, under its own name: Ātlas.HMP is not a second
// Atlas.HMP, and Ωmega.HMP and 日本.HMP open.
TEST(WindowsNames, EachUnicodeNameGetsItsOwnMtfFile) {
    TempDir dir;
    const struct {
        std::u8string input;
        std::u8string mtf;
        std::string mechName;
        std::string pathLine; // in code page 1252
    } cases[] = {
        {u8"Atlas.HMP", u8"Atlas.MTF", "Plain", "<Atlas.HMP>\r\n"},
        {u8"Ātlas.HMP", u8"Ātlas.MTF", "Macron", "<?tlas.HMP>\r\n"},
        {u8"Ωmega.HMP", u8"Ωmega.MTF", "Omega", "<?mega.HMP>\r\n"},
        {u8"日本.HMP", u8"日本.MTF", "Nihon", "<??.HMP>\r\n"},
        {u8"\u00e9t\u00e9.HMP", u8"\u00e9t\u00e9.MTF", "Summer", "<\xE9t\xE9.HMP>\r\n"},
    };
    for (const auto& c : cases) WriteFile(dir.path / U8Path(c.input), DesignNamed(c.mechName));

    const auto result = RunVorlis({"*.HMP"}, dir.path);
    EXPECT_EQ(Count(result.output, "<"), std::size(cases));
    EXPECT_EQ(Count(result.output, "Fail"), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mechName);
        const std::string mtf = ReadFile(dir.path / U8Path(c.mtf));
        EXPECT_EQ(mtf.substr(0, MtfStartOf(c.mechName).size()), MtfStartOf(c.mechName));
        if (kAnsi1252) {
            EXPECT_EQ(Count(result.output, c.pathLine), 1u);
        }
    }
}

// The directory of the filespec is the one named, not the one that a
// best-fit ANSI form of it names (Ω would become O); pieces of a path that the
// command line split at a blank are joined again.
TEST(WindowsNames, UnicodeDirectoryArgumentIsSearchedNotItsLookAlike) {
    const struct {
        std::vector<std::string> args;
        std::u8string directory;
        std::string pathLine; // in code page 1252
    } cases[] = {
        {{U8(u8"Ωdir\\*.HMP")}, u8"Ωdir", "<?dir\\B.HMP>\r\n"},
        {{U8(u8"Ω"), "dir\\B.HMP"}, u8"Ω dir", "<? dir\\B.HMP>\r\n"},
        {{"/t", U8(u8"日本\\b.hmp")}, u8"日本", "<??\\B.HMP>\r\n"}, // the name as stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pathLine);
        TempDir dir;
        for (const fs::path& sub : {U8Path(c.directory), fs::path("Odir"), fs::path("O dir")}) {
            fs::create_directory(dir.path / sub);
            WriteFile(dir.path / sub / "B.HMP", kDesign);
        }
        const auto result = RunVorlis(c.args, dir.path);
        if (kAnsi1252) {
            EXPECT_EQ(result.output.substr(0, c.pathLine.size()), c.pathLine);
        }
        EXPECT_EQ(Count(result.output, "<"), 1u);
        EXPECT_TRUE(fs::exists(dir.path / U8Path(c.directory) / "B.MTF"));
        EXPECT_FALSE(fs::exists(dir.path / "Odir" / "B.MTF"));
        EXPECT_FALSE(fs::exists(dir.path / "O dir" / "B.MTF"));
    }
}

// A directory from elsewhere may hold AUX.HMP or COM1.HMP as plain files; opened by
// that name they would be the serial ports. Both are refused; the batch goes on.
TEST(WindowsDevices, ReservedNamesInABatchNeitherHangNorStopIt) {
    TempDir dir;
    WriteFile(dir.path / "A.HMP", kDesign);
    const VerbatimFile aux(dir.path / "AUX.HMP", kDesign);
    const VerbatimFile com1(dir.path / "COM1.HMP", kDesign);
    ASSERT_TRUE(aux.made && com1.made);
    WriteFile(dir.path / "ZZZ.HMP", kDesign);

    const auto result = RunVorlis({"*.HMP"}, dir.path);
    EXPECT_EQ(Count(result.output, "<AUX.HMP>\r\nInput File Open Fail\r\n"), 1u);
    EXPECT_EQ(Count(result.output, "<COM1.HMP>\r\nInput File Open Fail\r\n"), 1u);
    EXPECT_EQ(Count(result.output, "<A.HMP>\r\nVersion"), 1u);
    EXPECT_EQ(Count(result.output, "<ZZZ.HMP>\r\nVersion"), 1u);
    EXPECT_EQ(Listing(dir.path), (std::vector<std::string>{"A.HMP", "A.MTF", "AUX.HMP", "COM1.HMP",
                                                           "ZZZ.HMP", "ZZZ.MTF"}));
    EXPECT_EQ(result.status, 0);
}

// NULxxxx has the MTF name NUL.MTF, COM1abcd the name COM1.MTF and con1234 the name
// con.MTF: devices, not files. Nothing is opened, and nothing made beside the input.
TEST(WindowsDevices, MtfNameOfADeviceIsRefused) {
    for (const char* input : {"NULxxxx", "COM1abcd", "con1234"}) {
        SCOPED_TRACE(input);
        TempDir dir;
        WriteFile(dir.path / input, kDesign);
        const auto result = RunVorlis({"/t", input}, dir.path);
        EXPECT_EQ(result.output, "<" + std::string(input) + ">\r\nOutput File Open Fail\r\n");
        EXPECT_EQ(Listing(dir.path), std::vector<std::string>{input});
    }
}

// Every open and the identity check refuse a reserved device name, in any letter case,
// with any extension and with trailing blanks; names that only look like one are files.
TEST(WindowsDevices, ReservedNamesAreRefusedAndLookAlikesAreFiles) {
    TempDir dir;
    const std::string base = dir.path.string() + "\\";
    WriteFile(dir.path / "a.hmp", kDesign);
    const InputFile existing = OpenInput(base + "a.hmp");
    ASSERT_TRUE(existing.stream.IsOpen());
    const struct {
        std::u8string name;
        bool device;
    } cases[] = {
        {u8"NUL.MTF", true},       {u8"nul.txt", true},      {u8"AUX.HMP", true},
        {u8"Com1.HMP", true},      {u8"lpt9", true},         {u8"CON", true},
        {u8"PRN.x.y", true},       {u8"NUL .MTF", true},     {u8"AUX  .TXT", true},
        {u8"COM\u00b9.TXT", true}, {u8"CONOUT$.MTF", true},  {u8"NULL.MTF", false},
        {u8"AUXX.HMP", false},     {u8"COM10.HMP", false},   {u8"COM0.HMP", false},
        {u8"xNUL.MTF", false},     {u8"CONSOLE.TXT", false}, {u8"LPT.TXT", false},
    };
    for (const auto& c : cases) {
        const std::string path = base + U8(c.name);
        SCOPED_TRACE(path);
        // Closed, and so put in place, before it is opened for reading.
        OutputFile output = OpenOutput(path, {});
        EXPECT_EQ(!output.stream.IsOpen(), c.device);
        output.stream.Close();
        EXPECT_EQ(!OpenInput(path).stream.IsOpen(), c.device);
        EXPECT_FALSE(LookAtOutput(existing, path).isInput);
    }
    std::vector<std::string> files = {"a.hmp"};
    for (const auto& c : cases)
        if (!c.device) files.push_back(U8(c.name));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Listing(dir.path), files);
}

// A name that leads to a pipe opens no stream: nothing is read from it or written.
TEST(WindowsDevices, HandleThatIsNotADiskFileIsRefused) {
    const std::string name = "\\\\.\\pipe\\vorlis-test-" + std::to_string(GetCurrentProcessId());
    const struct {
        const char* what;
        bool (*opens)(const std::string&);
    } cases[] = {
        {"input", [](const std::string& path) { return OpenInput(path).stream.IsOpen(); }},
        {"output",
         [](const std::string& path) { return OpenOutput(path, {}).stream.IsOpen(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                               4096, 4096, 0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(c.opens(name));
        CloseHandle(server);
    }
}

// A listed name with a trailing dot would be opened without it, as another file.
TEST(WindowsNames, NameWithATrailingDotIsRefusedNotTakenForAnother) {
    TempDir dir;
    WriteFile(dir.path / "x.HMP", kDesign);
    const VerbatimFile dotted(dir.path / "x.HMP.", DesignNamed("Dotted"));
    ASSERT_TRUE(dotted.made);
    const auto result = RunVorlis({"*"}, dir.path);
    EXPECT_EQ(Count(result.output, "<x.HMP.>\r\nInput File Open Fail\r\n"), 1u);
    EXPECT_EQ(Count(result.output, "<x.HMP>\r\nVersion"), 1u);
    EXPECT_EQ(Listing(dir.path), (std::vector<std::string>{"x.HMP", "x.HMP.", "x.MTF"}));
}

// The arguments come from the wide command line by the C runtime's own rules: for a
// plain command line (this test program's) they are what the C runtime gave main.
TEST(WindowsCommandLine, ArgumentsSplitAsTheCRuntimeSplitsThem) {
    const std::vector<std::string> expected(__argv, __argv + __argc);
    const ProgramArguments arguments = ReadProgramArguments(__argc, __argv);
    EXPECT_EQ(std::vector<std::string>(arguments.values, arguments.values + arguments.count),
              expected);
    EXPECT_EQ(arguments.values[arguments.count], nullptr) << "ends as main's argv ends";
}

// Backslashes that stand before no double quote are taken as they are, and blanks within
// a quoted argument stay in it.
TEST(WindowsCommandLine, BackslashesAndBlanksReachTheProgramAsTyped) {
    TempDir dir;
    fs::create_directory(dir.path / "sub");
    fs::create_directory(dir.path / "s u b");
    WriteFile(dir.path / "sub" / "B.HMP", kDesign);
    WriteFile(dir.path / "s u b" / "C.HMP", kDesign);
    const struct {
        std::string arg;
        std::string start;
    } cases[] = {
        {"sub\\\\B.HMP", "<sub\\\\B.HMP>\r\nVersion"},
        {"s u b\\*.HMP", "<s u b\\C.HMP>\r\nVersion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        const auto result = RunVorlis({c.arg}, dir.path);
        EXPECT_EQ(result.output.substr(0, c.start.size()), c.start);
    }
    EXPECT_TRUE(fs::exists(dir.path / "sub" / "B.MTF"));
    EXPECT_TRUE(fs::exists(dir.path / "s u b" / "C.MTF"));
}

// A backslash right before the closing quote takes the quote into the argument: the
// folder "my designs\" arrives as `my designs"`, which names nothing. Standard error
// says what was most likely meant; a quote after a name that is no folder is no slip.
TEST(WindowsCommandLine, AQuoteTakenIntoAFolderNameGetsAHint) {
    const struct {
        std::wstring arguments;
        std::string errors;
    } cases[] = {
        {L"\"my designs\\\"", "vorlis: no file matches \"my designs\"\": did you mean the folder "
                              "\"my designs\\\"? \"my designs\\*.HMP\" converts the designs in it\r\n"},
        {L"\"A.HMP\\\"", "vorlis: no file matches \"A.HMP\"\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        TempDir dir;
        fs::create_directory(dir.path / "my designs");
        WriteFile(dir.path / "my designs" / "A.HMP", kDesign);
        WriteFile(dir.path / "A.HMP", kDesign);
        WriteFile(dir.path / "console", "");
        EXPECT_EQ(RunWithSharedConsole(c.arguments, dir.path, dir.path / "console",
                                       dir.path / "errors"),
                  0u);
        EXPECT_EQ(ReadFile(dir.path / "errors"), c.errors);
        EXPECT_EQ(ReadFile(dir.path / "console"), "");
    }
}

// Four whole characters go, however many bytes of the open form they take.
TEST(WindowsNames, OutputNamesDropFourCharactersOfTheWideName) {
    const struct {
        std::u8string path;
        std::u8string mtf;
    } cases[] = {
        {u8"Ωmega.HMP", u8"Ωmega.MTF"},
        {u8"日本.HMP", u8"日本.MTF"},
        {u8"ab日本", u8".MTF"},
        {u8"abcd日本", u8"ab.MTF"},
        {u8"x\U0001F600.HMP", u8"x\U0001F600.MTF"}, // a surrogate pair is one character
        {u8"abc\U0001F600", u8".MTF"},
        {u8"ab\U0001F600\U0001F600\U0001F600", u8"a.MTF"},
        {u8"Ωdir\\ab", u8"Ωdir\\.MTF"},
        {u8"..＼notes.doc", u8"..＼notes.MTF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.path));
        EXPECT_EQ(OutputName(U8(c.path), ".MTF"), U8(c.mtf));
    }
    // A surrogate without its partner is one character of three bytes.
    EXPECT_EQ(OutputName("abcd\xED\xA0\x80", ".MTF"), "a.MTF");
}

// Bytes that are not the open form of any name open nothing, rather than some name
// that a guess makes of them: a code-page byte, an overlong form, a pair's halves.
TEST(WindowsNames, BytesThatAreNoOpenFormOpenNothing) {
    TempDir dir;
    WriteFile(dir.path / U8Path(u8"a\u00e9.HMP"), kDesign);
    WriteFile(dir.path / U8Path(u8"x\U0001F600.HMP"), kDesign);
    WriteFile(dir.path / "a.HMP", kDesign);
    const std::string base = dir.path.string() + "\\";
    const struct {
        std::string name;
        bool opens;
    } cases[] = {
        {U8(u8"a\u00e9.HMP"), true},
        {"a\xE9.HMP", false}, // é in code page 1252
        {U8(u8"x\U0001F600.HMP"), true},
        {"x\xED\xA0\xBD\xED\xB8\x80.HMP", false}, // U+1F600 as two surrogates
        {"a.HMP", true},
        {"\xC0\xAE\xC0\xAE\\" + dir.path.filename().string() + "\\a.HMP", false}, // ".." overlong
        {"a\xC3", false},                                                         // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenInput(base + c.name).stream.IsOpen(), c.opens);
        EXPECT_EQ(FindMatches(base + c.name).entries.size(), c.opens ? 1u : 0u);
    }
}

// The console form in code page 1252: what it holds byte for byte as before, '?' for
// the rest (never a look-alike), and '?' for a byte that is no character.
TEST(WindowsNames, PathsShowInTheAnsiCodePage) {
    if (!kAnsi1252) GTEST_SKIP() << "the expected texts are those of code page 1252";
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"designs\\WARDEN.HMP", "designs\\WARDEN.HMP"},
        {U8(u8"\u00e9t\u00e9.HMP"), "\xE9t\xE9.HMP"},
        {U8(u8"\u20ac.HMP"), "\x80.HMP"},
        {U8(u8"Ātlas.HMP"), "?tlas.HMP"},
        {U8(u8"..＼notes.doc"), "..?notes.doc"},
        {U8(u8"日本\\Ω.HMP"), "??\\?.HMP"},
        {"a\xE9.HMP", "a?.HMP"},             // not UTF-8
        {"\xED\xA0\x80.HMP", "?.HMP"},       // a surrogate without its partner, as a name may hold
        {U8(u8"x\U0001F600.HMP"), "x?.HMP"}, // one character beyond the BMP, one '?'
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DisplayForm(c.path), c.shown);
    }
}

} // namespace

namespace {

// ---- The name rules themselves, without the system ----

std::wstring Units(std::initializer_list<unsigned> units) {
    std::wstring wide;
    for (unsigned unit : units) wide += static_cast<wchar_t>(unit);
    return wide;
}

// UTF-8 by hand: U+00E9 is 11 101001, U+65E5 is 0110 010111 100101, U+1F600 is
// 000 011111 011000 000000; a lone surrogate is encoded as any other character of
// three bytes (U+D800 is 1101 100000 000000). Each open form leads back to its name.
TEST(WindowsNameRules, OpenFormAndBackKeepEveryName) {
    const struct {
        std::wstring wide;
        std::string open;
    } cases[] = {
        {L"Atlas.HMP", "Atlas.HMP"},
        {Units({0xE9}), "\xC3\xA9"},
        {Units({0x65E5}), "\xE6\x97\xA5"},
        {Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},         // a pair is its one character
        {Units({0xD800}), "\xED\xA0\x80"},                     // a high surrogate alone
        {Units({'a', 0xDC00}), "a\xED\xB0\x80"},               // a low surrogate alone
        {Units({0xDC00, 0xD800}), "\xED\xB0\x80\xED\xA0\x80"}, // the halves the wrong way
        {L"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        EXPECT_EQ(OpenFormOf(c.wide.c_str()), c.open);
        std::wstring wide = L"left over";
        ASSERT_TRUE(WideOf(c.open, wide));
        EXPECT_EQ(wide, c.wide);
    }
}

// Bytes that are the open form of no name: nothing is guessed from them.
TEST(WindowsNameRules, BytesThatAreNoOpenFormHaveNoWideName) {
    const char* const bad[] = {
        "a\xE9",                    // é in code page 1252: a lead byte without its follower
        "\x80",                     // a continuation byte with nothing to continue
        "a\xC3",                    // cut short
        "\xC0\xAE",                 // '.' in two bytes (overlong)
        "\xE0\x80\xAE",             // '.' in three bytes (overlong)
        "\xF4\x90\x80\x80",         // U+110000, beyond the last character
        "\xF8\x88\x80\x80\x80",     // a lead byte of five
        "\xED\xA0\xBD\xED\xB8\x80", // U+1F600 as its two surrogates, one by one
    };
    for (const char* bytes : bad) {
        SCOPED_TRACE(bytes);
        std::wstring wide;
        EXPECT_FALSE(WideOf(bytes, wide));
    }
    // For the console each byte that is no character becomes one '?'; a lone
    // surrogate is a character (the code page then shows it as '?').
    EXPECT_EQ(WideForDisplay("a\xE9"
                             "b"),
              L"a?b");
    EXPECT_EQ(WideForDisplay("\xC0\xAE"), L"??");
    EXPECT_EQ(WideForDisplay("\xED\xA0\x80"), Units({0xD800}));
}

// The reserved names of the devices, in any letter case, with any extension and with
// blanks before the extension; names that only look like one are files.
TEST(WindowsNameRules, ReservedDeviceNames) {
    const struct {
        std::wstring component;
        bool device;
    } cases[] = {
        {L"NUL", true},          {L"nul.txt", true},
        {L"AUX.HMP", true},      {L"Com1.HMP", true},
        {L"lpt9", true},         {L"CON", true},
        {L"PRN.x.y", true},      {L"NUL .MTF", true},
        {L"AUX  .TXT", true},    {L"COM\u00b9.TXT", true},
        {L"LPT\u00b3", true},    {L"CONIN$", true},
        {L"conout$.MTF", true},  {L"NULL.MTF", false},
        {L"AUXX.HMP", false},    {L"COM10.HMP", false},
        {L"COM0.HMP", false},    {L"xNUL.MTF", false},
        {L"CONSOLE.TXT", false}, {L"LPT.TXT", false},
        {L" NUL", false},        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OpenFormOf(c.component.c_str()));
        EXPECT_EQ(IsReservedDevice(c.component), c.device);
    }
}

// Only the last component decides, and it begins after the last backslash, slash or
// drive colon.
TEST(WindowsNameRules, OnlyAnOpenablePathHasAWideForm) {
    const struct {
        std::string path;
        bool openable;
        std::wstring lastComponent;
    } cases[] = {
        {"designs\\atlas.HMP", true, L"atlas.HMP"},
        {"designs/NUL.MTF", false, L"NUL.MTF"},
        {"C:AUX", false, L"AUX"},
        {"NUL\\atlas.HMP", true, L"atlas.HMP"},
        {"designs\\x.HMP.", false, L"x.HMP."}, // would open x.HMP
        {"designs\\x.HMP ", false, L"x.HMP "},
        {"designs\\.HMP", true, L".HMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::wstring wide;
        ASSERT_TRUE(WideOf(c.path, wide));
        EXPECT_EQ(LastComponent(wide), c.lastComponent);
        EXPECT_EQ(OpenablePath(c.path, wide), c.openable);
    }
    std::wstring wide;
    EXPECT_FALSE(OpenablePath("designs\\a\xE9.HMP", wide)) << "bytes that name no file";
}

} // namespace
