#include "platform/paths.h"

#include <algorithm>
#include <windows.h>

#include "platform/file_search.h"
#include "platform/windows_names.h"

char PathSeparator() { return '\\'; }

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

// The system takes either slash for a separator, and "C:name" for the name in the
// current folder of drive C; a drive's colon comes before every separator. None of
// these bytes occurs inside a longer character of the open form.
std::size_t DirectoryPartLength(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return separator + 1;
    return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]) ? 2 : 0;
}

bool IsSafeListedName(std::string_view name) {
    constexpr std::string_view kForbidden = "\\/:*?\"<>|";
    return std::none_of(name.begin(), name.end(), [&](char c) {
        return static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos;
    });
}

// A byte 10xxxxxx continues a character; any other byte begins one.
std::size_t LastCharactersStart(std::string_view name, std::size_t count) {
    std::size_t start = name.size();
    for (std::size_t found = 0; found < count; ++found) {
        if (start == 0) return 0;
        --start;
        while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
    }
    return start;
}

// No best fit: a character that the code page lacks shows as '?', never as a look-alike.
// A UTF-8 code page holds every character. No other ANSI code page holds one beyond
// the Basic Multilingual Plane, and the conversion would give a '?' for each of its two
// UTF-16 units: it becomes one '?' first.
std::string ErrorForm(const std::string& path) {
    return EscapedForErrors(DisplayForm(path), false);
}

std::string DisplayForm(const std::string& path) {
    std::wstring wide = WideForDisplay(path);
    if (wide.empty()) return "";
    const UINT codePage = GetACP();
    if (codePage != CP_UTF8) wide = OneUnitPerCharacter(wide, L'?');
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* substitute = codePage == CP_UTF8 ? nullptr : "?";
    const int wideLength = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0,
                                           substitute, nullptr);
    std::string shown(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(codePage, flags, wide.data(), wideLength, shown.data(), length,
                            substitute, nullptr);
    return shown;
}

// Only a folder's name is spelt with a backslash before the closing quote.
std::string LikelyMeantFileSpec(const std::string& fileSpec) {
    if (fileSpec.size() < 2 || !fileSpec.ends_with('"')) return "";
    const std::string folder = fileSpec.substr(0, fileSpec.size() - 1) + '\\';
    return NamesFolder(folder) ? folder : std::string();
}
