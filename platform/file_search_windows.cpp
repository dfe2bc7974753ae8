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

// The volume's serial number and the file's index on it.
bool IdentityOf(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
        return false;
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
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
// The size is measured at the end of the file, and an input whose identity cannot be
// told is refused, since its outputs could not be told from it.
InputFile OpenInput(const std::string& path) {
    InputFile input;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return input;
    if (!IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), input.identity)) {
        std::fclose(file);
        return input;
    }
    input.stream = file;
    std::fseek(file, 0, SEEK_END);
    input.size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return input;
}

OutputFile LookAtOutput(const InputFile& input, const std::string& path) {
    OutputFile output;
    FileIdentity named;
    output.isInput = IdentityOfPath(path, named) && named == input.identity;
    return output;
}

std::FILE* OpenOutput(const std::string& path, OutputFile&) {
    return std::fopen(path.c_str(), "w");
}

char PathSeparator() { return '\\'; }

// Windows has no signal for a console that has gone away: a write to it just fails.
void IgnoreBrokenPipe() {}

std::vector<SearchResult> FindMatchesOfEach(const std::vector<std::string>& fileSpecs) {
    std::vector<SearchResult> results;
    results.reserve(fileSpecs.size());
    for (const std::string& fileSpec : fileSpecs) results.push_back(FindMatches(fileSpec));
    return results;
}
