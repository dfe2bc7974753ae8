// The system's own search: FindFirstFileW matches the last component as the file
// system does (letter case ignored, short names too), and every name goes through the
// wide interface, since the ANSI one hands back a best-fit form of a name that the
// code page lacks, which would open another file than the one listed.
#include "platform/file_search.h"

#include <windows.h>

#include "platform/windows_errors.h"
#include "platform/windows_names.h"

namespace {

// Adds the matches of `fileSpec`, numbered `fileSpecNumber`, to `results`, and a
// ListError when the listing failed other than by having nothing (more) to list.
void AddMatches(const char* fileSpec, std::uint32_t fileSpecNumber, SearchResults& results) {
    std::wstring wide;
    if (!WideOf(fileSpec, wide) || wide.empty()) return;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (!IsNothingToList(error))
            results.listErrors.push_back(
                {fileSpecNumber, SystemMessage(error), IsNameTooLong(error)});
        return;
    }
    // The first entry comes with FindFirstFileW itself. FindNextFileW fails at the end
    // (ERROR_NO_MORE_FILES); after any other failure the entries before it are kept.
    do {
        results.entries.push_back({OpenFormOf(found.cFileName), fileSpecNumber,
                                   (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    if (!IsNothingToList(error))
        results.listErrors.push_back({fileSpecNumber, SystemMessage(error)});
    FindClose(search);
}

} // namespace

SearchResults FindMatchesOfEach(std::span<const char* const> fileSpecs) {
    SearchResults results;
    for (std::uint32_t index = 0; index < fileSpecs.size(); ++index)
        AddMatches(fileSpecs[index], index, results);
    return results;
}

bool NamesFolder(const std::string& fileSpec) {
    std::wstring wide;
    if (!WideOf(fileSpec, wide) || wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
