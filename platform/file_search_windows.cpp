// The file search of the program's own platform: FindFirstFileA and FindNextFileA do
// the wildcard matching, and the entries are kept in the order they come back in.
#include "platform/file_search.h"

#include <io.h>
#include <windows.h>

namespace {

constexpr DWORD kDirectoryAttribute = 0x10; // FILE_ATTRIBUTE_DIRECTORY

SearchEntry EntryOf(const WIN32_FIND_DATAA& found) {
    return {found.cFileName, (found.dwFileAttributes & kDirectoryAttribute) != 0};
}

struct FileIdentity {
    DWORD volumeSerialNumber;
    DWORD fileIndexHigh;
    DWORD fileIndexLow;
};

bool IdentityOf(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
        return false;
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow};
    return true;
}

// Asks for no access at all, so that a file that another program holds open, or a
// directory, still answers; nothing of it is read or changed.
bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = IdentityOf(handle, identity);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return known;
}

} // namespace

SearchResult FindMatches(const std::string& fileSpec) {
    SearchResult result;
    std::vector<SearchEntry>& matches = result.entries;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(fileSpec.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return result; // no match, or no such directory
    // The first entry comes with FindFirstFileA itself. FindNextFileA fails at the end
    // (ERROR_NO_MORE_FILES), and any other failure ends the search the same way.
    do {
        matches.push_back(EntryOf(found));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return result;
}

// A named pipe or device has no place in a directory listing here: plain opens do.
std::FILE* OpenInput(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
std::FILE* OpenOutput(const std::string& path) { return std::fopen(path.c_str(), "w"); }

char PathSeparator() { return '\\'; }

bool IsSameFile(std::FILE* file, const std::string& path) {
    FileIdentity open;
    FileIdentity named;
    const HANDLE openHandle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return IdentityOf(openHandle, open) && IdentityOfPath(path, named) &&
           open.volumeSerialNumber == named.volumeSerialNumber &&
           open.fileIndexHigh == named.fileIndexHigh && open.fileIndexLow == named.fileIndexLow;
}

// Windows has no signal for a console that has gone away: a write to it just fails.
void IgnoreBrokenPipe() {}

std::vector<SearchResult> FindMatchesOfEach(const std::vector<std::string>& fileSpecs) {
    std::vector<SearchResult> results;
    results.reserve(fileSpecs.size());
    for (const std::string& fileSpec : fileSpecs) results.push_back(FindMatches(fileSpec));
    return results;
}

// Nothing to do: the C runtime keeps descriptors 0 to 2 for the console streams from
// its start, also when the program was started without them.
void OpenClosedStandardStreams() {}
