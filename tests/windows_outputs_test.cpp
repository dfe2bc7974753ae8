// What Windows decides of an output or an input, as the program itself must decide it
// where an administrator (as Wine runs every program) would pass the system's checks:
// a file with the read-only attribute is refused and keeps its bytes and its attribute;
// an input larger than 2 GiB has its size in full, so it is read as any other.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/test_files.h"
#include "tests/support/windows_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kDesign = windows_fixture::HelloWorldDesign("Test");
const char* const kOld = "an earlier conversion";

bool HasReadOnlyAttribute(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void SetReadOnly(const fs::path& path, bool readOnly) {
    ASSERT_TRUE(SetFileAttributesW(path.wstring().c_str(), readOnly ? FILE_ATTRIBUTE_READONLY
                                                                    : FILE_ATTRIBUTE_NORMAL));
}

// A read-only MTF file fails to open before the design is read; a read-only TXT file
// fails where its text would begin, and the MTF file is written all the same.
TEST(WindowsOutputs, TheReadOnlyAttributeIsRefusedAlsoForAnAdministrator) {
    const struct {
        const char* readOnly;
        const char* line; // the failure line, on the console and on standard error
    } cases[] = {{"X.MTF", "Output File Open Fail"}, {"X.TXT", "Text File Open Fail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readOnly);
        TempDir dir;
        WriteFile(dir.path / "X.HMP", kDesign);
        WriteFile(dir.path / c.readOnly, kOld);
        SetReadOnly(dir.path / c.readOnly, true);
        const auto run = RunVorlis({"/t", "X.HMP"}, dir.path);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(ReadFile(dir.path / c.readOnly), kOld);
        EXPECT_TRUE(HasReadOnlyAttribute(dir.path / c.readOnly));
        const std::string errorLine = "vorlis: \"" + std::string(c.readOnly) + "\": " + c.line;
        EXPECT_NE(run.errors.find(errorLine), std::string::npos) << run.errors;
        if (std::string(c.readOnly) == "X.MTF") {
            EXPECT_EQ(run.output, "<X.HMP>\r\nOutput File Open Fail\r\n");
            EXPECT_FALSE(fs::exists(dir.path / "X.TXT"));
        } else {
            EXPECT_NE(run.output.find("\r\nText File Open Fail\r\n"), std::string::npos)
                << run.output;
            EXPECT_TRUE(test_files::StartsWith(ReadFile(dir.path / "X.MTF"),
                                               windows_fixture::MtfStartOf("Test")));
        }
        SetReadOnly(dir.path / c.readOnly, false); // so that the folder can go
    }
}

// The design, then as many zeros as take the file past 2 GiB (a file made that long
// by moving its end, which most file systems keep without its blocks): its size does
// not fit 32 bits and must not pass for a failed read. Without /t only the design's
// fields are read, so the rest is never touched.
TEST(WindowsInputs, AnInputLargerThan2GiBIsReadAsAnyOther) {
    TempDir dir;
    ULARGE_INTEGER freeBytes{};
    if (!GetDiskFreeSpaceExW(dir.path.wstring().c_str(), &freeBytes, nullptr, nullptr) ||
        freeBytes.QuadPart < (ULONGLONG{3} << 30))
        GTEST_SKIP() << "less than 3 GiB free beside the test's folder";
    WriteFile(dir.path / "BIG.HMP", kDesign);
    const HANDLE file = CreateFileW((dir.path / "BIG.HMP").wstring().c_str(), GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = (LONGLONG{2} << 30) + 16;
    const bool extended = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    ASSERT_TRUE(extended);
    ASSERT_EQ(fs::file_size(dir.path / "BIG.HMP"), (std::uintmax_t{2} << 30) + 16);

    WriteFile(dir.path / "SMALL.HMP", kDesign);
    const auto big = RunVorlis({"BIG.HMP"}, dir.path);
    const auto small = RunVorlis({"SMALL.HMP"}, dir.path);
    fs::remove(dir.path / "BIG.HMP"); // at once: it is large where blocks are kept
    EXPECT_EQ(big.status, 0);
    // The same design: the same trace, MTF file and standard error, but for the name.
    EXPECT_EQ(big.output.substr(0, 11), "<BIG.HMP>\r\n");
    EXPECT_EQ(big.output.substr(11), small.output.substr(13));
    EXPECT_EQ(big.output.find("Fail"), std::string::npos) << big.output;
    EXPECT_EQ(ReadFile(dir.path / "BIG.MTF"), ReadFile(dir.path / "SMALL.MTF"));
    EXPECT_TRUE(test_files::StartsWith(ReadFile(dir.path / "BIG.MTF"),
                                       windows_fixture::MtfStartOf("Test")));
    EXPECT_EQ(big.errors.find("Fail"), std::string::npos) << big.errors;
}

} // namespace
