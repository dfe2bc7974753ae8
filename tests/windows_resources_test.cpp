// What vorlis.exe tells Windows about itself: a manifest that lets it take paths
// longer than 260 characters and run with the rights of whoever starts it, and version
// information that carries the project's version.

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/test_files.h"

namespace {

// The build tree's path of vorlis.exe; one from Linux begins at the Unix root, which
// Wine shows as drive Z:.
std::wstring ExePath() {
    const std::string path = test_files::VorlisPath();
    const std::filesystem::path native = path.starts_with('/') ? "Z:" + path : path;
    return native.lexically_normal().make_preferred().wstring();
}

// The resource of `type` numbered 1 in vorlis.exe, as bytes; empty when there is none.
std::string ResourceOfExe(const wchar_t* type) {
    const HMODULE exe = LoadLibraryExW(ExePath().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (exe == nullptr) return "";
    std::string bytes;
    const HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), type);
    const HGLOBAL loaded = found != nullptr ? LoadResource(exe, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data != nullptr) bytes.assign(static_cast<const char*>(data), SizeofResource(exe, found));
    FreeLibrary(exe);
    return bytes;
}

TEST(WindowsResources, ManifestDeclaresLongPathsAndTheInvokersRights) {
    const std::string manifest = ResourceOfExe(MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
    // The console text stays in the system's ANSI code page.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"" VORLIS_VERSION ".0\""), std::string::npos);
}

// "0.8.0" as the four numbers of a Windows version: 0.8.0.0.
TEST(WindowsResources, VersionInformationCarriesTheProjectsVersion) {
    const std::wstring exe = ExePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information";
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(VORLIS_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    for (const wchar_t* field : {L"\\StringFileInfo\\040904B0\\ProductVersion",
                                 L"\\StringFileInfo\\040904B0\\FileVersion"}) {
        SCOPED_TRACE(std::filesystem::path(field).string());
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), field, reinterpret_cast<void**>(&text), &length));
        EXPECT_EQ(std::wstring(text), std::filesystem::path(VORLIS_VERSION).wstring());
    }
}

} // namespace
