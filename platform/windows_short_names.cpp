#include "platform/windows_short_names.h"

#include <windows.h>

#include "platform/windows_names.h"

// A search for the name itself, without wildcards, finds the one file that it opens,
// by its own name or by its short one, and tells the file's own name.
bool ReachesAnotherFileByShortName(const std::string& path) {
    std::wstring wide;
    if (!WideOf(path, wide) || wide.empty()) return false;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    const std::wstring requested = LastComponent(wide);
    // Letter case as the file system compares it, not only ASCII's.
    return CompareStringOrdinal(requested.c_str(), static_cast<int>(requested.size()),
                                found.cFileName, -1, TRUE) != CSTR_EQUAL;
}
