// How the Windows program reads a path as Windows reads it: the directory part ends
// after the last backslash or slash, or after a drive's colon; a listed name that no
// Windows name can hold is never joined into a path; an output name that is only
// another file's short name is refused; a folder that cannot be listed says so; and
// standard error shows names as the path lines do. The shown forms are those of code
// page 1252, Wine's and a western Windows's ANSI code page.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/paths.h"
#include "platform/windows_errors.h"
#include "platform/windows_names.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"
#include "tests/support/windows_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::StartsWith;
using test_files::TempDir;
using test_files::WriteFile;

using windows_fixture::HelloWorldDesign;
using windows_fixture::kAnsi1252;
using windows_fixture::MtfStartOf;
using windows_fixture::U8;
using windows_fixture::U8Path;

// ---- Where the directory part ends ----

// After the last backslash or slash, whichever comes later, or after the colon of a
// drive letter at the start; any other colon is part of a name.
TEST(WindowsDirectoryPart, EndsAfterEitherSlashOrADrivesColon) {
    const struct {
        std::string path;
        std::string directory;
    } cases[] = {
        {"C:*.HMP", "C:"},
        {"c:atlas.hmp", "c:"},
        {"C:\\*.HMP", "C:\\"},
        {"C:designs\\*.HMP", "C:designs\\"},
        {"designs/*.HMP", "designs/"},
        {"designs\\old/*.HMP", "designs\\old/"},
        {"designs/old\\*.HMP", "designs/old\\"},
        {"\\\\server\\share\\*.HMP", "\\\\server\\share\\"},
        {"designs\\a:b", "designs\\"}, // a colon after the start is no drive's
        {"ab:c", ""},
        {"1:x", ""},            // no drive letter
        {U8(u8"\u00c4:x"), ""}, // nor a letter beyond ASCII
        {":x", ""},
        {"*.HMP", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DirectoryPart(c.path), c.directory);
    }
}

// The search of "designs/*.HMP" looks in designs, and so do the paths of the batch
// and the outputs: the files of the current folder with the same names are left alone.
TEST(WindowsDirectoryPart, ForwardSlashFilespecConvertsTheFilesItFound) {
    const struct {
        std::string fileSpec;
        std::string pathLine;
    } cases[] = {
        {"designs/*.HMP", "<designs/WARDEN.HMP>\r\n"},
        {"designs/WARDEN.HMP", "<designs/WARDEN.HMP>\r\n"},
        {"./designs/w*", "<./designs/WARDEN.HMP>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSpec);
        TempDir dir;
        fs::create_directory(dir.path / "designs");
        WriteFile(dir.path / "designs" / "WARDEN.HMP", HelloWorldDesign("Listed"));
        WriteFile(dir.path / "WARDEN.HMP", HelloWorldDesign("Current"));
        WriteFile(dir.path / "WARDEN.MTF", "keep me");
        const auto result = RunVorlis({"/t", c.fileSpec}, dir.path);
        EXPECT_EQ(result.output.substr(0, c.pathLine.size() + 7), c.pathLine + "Version");
        EXPECT_EQ(result.output.find("Fail"), std::string::npos);
        EXPECT_TRUE(
            StartsWith(ReadFile(dir.path / "designs" / "WARDEN.MTF"), MtfStartOf("Listed")));
        EXPECT_EQ(ReadFile(dir.path / "designs" / "WARDEN.TXT"), "Hello\r\nWorld\r\n");
        EXPECT_EQ(ReadFile(dir.path / "WARDEN.MTF"), "keep me");
        EXPECT_FALSE(fs::exists(dir.path / "WARDEN.TXT"));
        EXPECT_EQ(result.errors, "");
    }
}

// The form of `path` on another drive letter, where Wine has one: Z: is the Unix
// root. Empty elsewhere.
std::wstring UnixRootForm(const fs::path& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return L"";
    char* name = unixName(path.wstring().c_str());
    if (name == nullptr) return L"";
    const std::string unix = name;
    HeapFree(GetProcessHeap(), 0, name);
    return (fs::path("Z:" + unix).make_preferred()).wstring();
}

// Each drive has a current folder of its own, which the environment variable "=C:"
// holds for drive C; a program started from here inherits it.
struct DriveFolder {
    DriveFolder(const std::wstring& drive, const fs::path& folder) : variable(L"=" + drive) {
        wchar_t old[MAX_PATH * 4];
        const DWORD length = GetEnvironmentVariableW(variable.c_str(), old, MAX_PATH * 4);
        hadOld = length > 0 && length < MAX_PATH * 4;
        if (hadOld) oldValue = old;
        SetEnvironmentVariableW(variable.c_str(), folder.wstring().c_str());
    }
    ~DriveFolder() {
        SetEnvironmentVariableW(variable.c_str(), hadOld ? oldValue.c_str() : nullptr);
    }
    DriveFolder(const DriveFolder&) = delete;
    DriveFolder& operator=(const DriveFolder&) = delete;
    std::wstring variable;
    std::wstring oldValue;
    bool hadOld = false;
};

// "C:*.HMP", run from a folder of another drive, names the files in the current folder
// of drive C: they are converted, and their outputs written there, not the files of
// the same names in the folder that the program runs in.
TEST(WindowsDirectoryPart, DriveRelativeFilespecConvertsInTheDrivesFolder) {
    TempDir dir;
    fs::create_directory(dir.path / "designs");
    fs::create_directory(dir.path / "current");
    WriteFile(dir.path / "designs" / "EVIL.HMP", HelloWorldDesign("Listed"));
    WriteFile(dir.path / "current" / "EVIL.HMP", HelloWorldDesign("Current"));
    WriteFile(dir.path / "current" / "EVIL.MTF", "keep me");
    const std::wstring drive = dir.path.root_name().wstring(); // "C:" under Wine
    const fs::path elsewhere = UnixRootForm(dir.path / "current");
    if (drive.size() != 2 || elsewhere.empty() || elsewhere.root_name().wstring() == drive)
        GTEST_SKIP() << "needs the test folder under two drive letters, as Wine gives it";
    ASSERT_EQ(ReadFile(elsewhere / "EVIL.MTF"), "keep me") << "the same folder by another drive";

    const DriveFolder driveFolder(drive, dir.path / "designs");
    const std::string fileSpec = fs::path(drive).string() + "*.HMP";
    const auto result = RunVorlis({"/t", fileSpec}, elsewhere);
    const std::string pathLine = "<" + fs::path(drive).string() + "EVIL.HMP>\r\nVersion";
    EXPECT_EQ(result.output.substr(0, pathLine.size()), pathLine);
    EXPECT_EQ(result.output.find("Fail"), std::string::npos);
    EXPECT_TRUE(StartsWith(ReadFile(dir.path / "designs" / "EVIL.MTF"), MtfStartOf("Listed")));
    EXPECT_EQ(ReadFile(dir.path / "designs" / "EVIL.TXT"), "Hello\r\nWorld\r\n");
    EXPECT_EQ(ReadFile(dir.path / "current" / "EVIL.MTF"), "keep me");
    EXPECT_FALSE(fs::exists(dir.path / "current" / "EVIL.TXT"));
}

// ---- Listed names that no Windows name can hold ----

// Names made on a Unix or network file system may hold what a Windows name never
// does; anything else, also what only looks like those characters, is a name.
TEST(WindowsListedNames, ForbiddenCharactersAndControlCharactersAreUnsafe) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"REPORT.HMP", true},
        {"My Mech File.hmp", true},
        {U8(u8"..\uff3cnotes.doc"), true}, // a full-width backslash is a character of names
        {U8(u8"\u00e9t\u00e9.HMP"), true},
        {"~$x;#,'!@{}[]=+.HMP", true},
        {"\x7f.HMP", true}, // DEL is no control character here
        {"..\\victim\\REPORT.HMP", false},
        {"a/b.HMP", false},
        {"C:EVIL.HMP", false},
        {"a*b.HMP", false},
        {"a?b.HMP", false},
        {"\"quoted\".HMP", false},
        {"a<b.HMP", false},
        {"a>b.HMP", false},
        {"a|b.HMP", false},
        {"tab\there.HMP", false},
        {"line\nend.HMP", false},
        {"\x01.HMP", false},
        {"\x1f.HMP", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeListedName(c.name), c.safe);
    }
}

// ---- Short names ----

// The short name that the system gives `file`; empty where the volume makes none.
std::string ShortNameOf(const fs::path& file) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(file.wstring().c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    return OpenFormOf(found.cAlternateFileName);
}

// What comes before the last four characters (".MTF") of a short name.
std::string BaseOf(const std::string& shortName) {
    return shortName.substr(0, shortName.size() - 4);
}

TEST(WindowsShortNames, OnlyAnotherFilesShortNameReachesAnotherFile) {
    TempDir dir;
    WriteFile(dir.path / "Very long notes.MTF", "notes");
    const std::string shortName = ShortNameOf(dir.path / "Very long notes.MTF");
    if (shortName.empty()) GTEST_SKIP() << "this volume gives no short names";
    WriteFile(dir.path / (BaseOf(shortName) + ".HMP"), HelloWorldDesign("Short"));
    WriteFile(dir.path / "ATLAS.MTF", "atlas");
    const std::string base = dir.path.string() + "\\";
    const struct {
        std::string path;
        bool another;
    } cases[] = {
        {base + shortName, true},
        {dir.path.string() + "/" + shortName, true},
        {base + "Very long notes.MTF", false},
        {base + "VERY LONG NOTES.mtf", false},      // the file's own name in another letter case
        {base + BaseOf(shortName) + ".HMP", false}, // a file named as a short name would be
        {base + "ATLAS.MTF", false},
        {base + "atlas.mtf", false},
        {base + "missing.MTF", false}, // a new file
        {base + "missing\\x.MTF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReachesAnotherFileByShortName(c.path), c.another);
    }
}

// An input whose name happens to be another file's short name, with the last four
// characters changed, would write over that file: VERY~NDM.HMP and "Very long
// notes.MTF" under Wine. The output is refused with the line of that output, and the
// other file keeps every byte.
TEST(WindowsShortNames, OutputThatIsAnotherFilesShortNameIsRefused) {
    const struct {
        std::string otherFile;
        std::string failureLine;
    } cases[] = {
        {"Very long notes.MTF", "Output File Open Fail\r\n"},
        {"Very long notes.TXT", "Text File Open Fail\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.otherFile);
        TempDir dir;
        WriteFile(dir.path / c.otherFile, "notes");
        const std::string shortName = ShortNameOf(dir.path / c.otherFile);
        if (shortName.empty()) GTEST_SKIP() << "this volume gives no short names";
        const std::string input = BaseOf(shortName) + ".HMP";
        WriteFile(dir.path / input, HelloWorldDesign("Short"));

        const auto result = RunVorlis({"/t", input}, dir.path);
        EXPECT_EQ(ReadFile(dir.path / c.otherFile), "notes");
        EXPECT_TRUE(StartsWith(result.output, "<" + input + ">\r\n"));
        EXPECT_NE(result.output.find(c.failureLine), std::string::npos);
        EXPECT_EQ(result.status, 0);
        if (c.failureLine == "Output File Open Fail\r\n") {
            // Refused before the design is read: the path line and the failure alone.
            EXPECT_EQ(result.output, "<" + input + ">\r\n" + c.failureLine);
            EXPECT_FALSE(fs::exists(dir.path / (BaseOf(shortName) + ".TXT")));
        } else {
            // The MTF file is written as usual; the echo stays on the console.
            EXPECT_TRUE(
                StartsWith(ReadFile(dir.path / (BaseOf(shortName) + ".MTF")), MtfStartOf("Short")));
        }
    }
}

// ---- Listings that fail ----

// The end of a listing, no match and a folder that is not there hold nothing; any
// other failure may hide files and is told, a name too long for the system as such.
TEST(WindowsListingErrors, OnlyNothingToListIsNoFailure) {
    const struct {
        DWORD error;
        bool nothing;
        bool tooLong = false; // a part of the name too long for the system
    } cases[] = {
        {ERROR_NO_MORE_FILES, true},
        {ERROR_FILE_NOT_FOUND, true},
        {ERROR_PATH_NOT_FOUND, true},
        {ERROR_DIRECTORY, true},    // the folder part names a file
        {ERROR_INVALID_NAME, true}, // so does Wine tell it
        {ERROR_ACCESS_DENIED, false},
        {ERROR_CANT_RESOLVE_FILENAME, false}, // a loop of links under Wine
        {ERROR_NETNAME_DELETED, false},
        {ERROR_BAD_NETPATH, false},
        {ERROR_NOT_READY, false},
        {ERROR_FILENAME_EXCED_RANGE, false, true},
        {ERROR_NOT_ENOUGH_MEMORY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(IsNothingToList(c.error), c.nothing);
        EXPECT_EQ(IsNameTooLong(c.error), c.tooLong);
    }
}

TEST(WindowsListingErrors, MessagesLoseTheirFullStopAndLineEnd) {
    const struct {
        std::wstring message;
        std::wstring trimmed;
    } cases[] = {
        {L"Access is denied.\r\n", L"Access is denied"},
        {L"Access denied. \r\n", L"Access denied"},
        {L"No stop\r\n", L"No stop"},
        {L"Inner. Stops. Stay.", L"Inner. Stops. Stay"},
        {L"As it is", L"As it is"},
        {L". \r\n", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OpenFormOf(c.message.c_str()));
        EXPECT_EQ(TrimmedMessage(c.message), c.trimmed);
    }
}

// The system's text, without its end; a code that the system has no text for is
// shown by its number.
TEST(WindowsListingErrors, SystemMessageIsTheSystemsTextOrTheNumber) {
    const std::string denied = SystemMessage(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(denied.empty());
    EXPECT_EQ(denied.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(denied.back(), '.');
    EXPECT_NE(denied.back(), ' ');
    EXPECT_EQ(SystemMessage(0x2000FFFF), "error 536936447");
}

// ---- Names on standard error ----

// Standard error shows a filespec as the path lines show a path: in the ANSI code page,
// one '?' for each character that it lacks, also for one beyond the Basic Multilingual
// Plane (two UTF-16 units).
TEST(WindowsStandardError, FilespecShowsAsThePathLinesShowIt) {
    if (!kAnsi1252) GTEST_SKIP() << "the expected texts are those of code page 1252";
    const struct {
        std::string fileSpec;
        std::string line;
    } cases[] = {
        {U8(u8"\u00e9t\u00e9*.zzz"), "vorlis: no file matches \"\xE9t\xE9*.zzz\"\r\n"},
        {U8(u8"\u03a9mega*.zzz"), "vorlis: no file matches \"?mega*.zzz\"\r\n"},
        {U8(u8"x\U0001F600*.zzz"), "vorlis: no file matches \"x?*.zzz\"\r\n"},
        {U8(u8"\U0001F600\U0001F600\u65e5*.zzz"), "vorlis: no file matches \"???*.zzz\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSpec);
        TempDir dir;
        const auto result = RunVorlis({c.fileSpec}, dir.path);
        EXPECT_EQ(result.errors, c.line);
        EXPECT_EQ(result.output, "");
    }
}

// A character beyond the Basic Multilingual Plane is one character, and one '?'.
TEST(WindowsStandardError, PathLineShowsOneQuestionMarkForACharacterBeyondTheBmp) {
    if (!kAnsi1252) GTEST_SKIP() << "the expected texts are those of code page 1252";
    TempDir dir;
    WriteFile(dir.path / U8Path(u8"x\U0001F600.HMP"), HelloWorldDesign("Smile"));
    const auto result = RunVorlis({"*.HMP"}, dir.path);
    EXPECT_TRUE(StartsWith(result.output, "<x?.HMP>\r\nVersion"));
    EXPECT_TRUE(StartsWith(ReadFile(dir.path / U8Path(u8"x\U0001F600.MTF")), MtfStartOf("Smile")));
}

// Each surrogate pair becomes the one unit; lone surrogates and the rest stay.
TEST(WindowsStandardError, SurrogatePairsBecomeOneUnit) {
    const auto units = [](std::initializer_list<unsigned> list) {
        std::wstring wide;
        for (unsigned unit : list) wide += static_cast<wchar_t>(unit);
        return wide;
    };
    const struct {
        std::wstring wide;
        std::wstring shown;
    } cases[] = {
        {units({'x', 0xD83D, 0xDE00, '.'}), L"x?."},
        {units({0xD83D, 0xDE00, 0xD83D, 0xDE00}), L"??"},
        {units({0xD800}), units({0xD800})},                 // a high surrogate alone
        {units({0xDE00, 0xD83D}), units({0xDE00, 0xD83D})}, // the halves the wrong way
        {units({0xD83D, 'a', 0xDE00}), units({0xD83D, 'a', 0xDE00})},
        {units({0x65E5, 0xE9}), units({0x65E5, 0xE9})},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OpenFormOf(c.wide.c_str()));
        EXPECT_EQ(OneUnitPerCharacter(c.wide, L'?'), c.shown);
    }
}

} // namespace
