// Files are opened by handle through the wide interface (CreateFileW), with the name
// that OpenablePath checked: the ANSI interface would open a best-fit form of a name
// that the code page lacks, another file than the one listed. The handle tells what
// the file is before a stream is made on it.
#include "platform/files.h"

#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows_names.h"

namespace {

// Opens a disk file, never anything else: a handle to a pipe, a console or another
// device is closed again before a byte goes through it.
HANDLE OpenDiskFile(const std::string& path, DWORD access, DWORD disposition) {
    // A refusal of our own has no system reason: GetLastError then tells none.
    std::wstring wide;
    if (!OpenablePath(path, wide)) {
        SetLastError(ERROR_SUCCESS);
        return INVALID_HANDLE_VALUE;
    }
    // The sharing of the C runtime's own fopen.
    const HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        SetLastError(ERROR_SUCCESS);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// A stream over `handle`, which it then owns; null (and the handle closed) on failure.
std::FILE* StreamOf(HANDLE handle, int flags, const char* mode) {
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) _close(fd); // closes the handle too
    return file;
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

// What a name tells of the file it leads to.
enum class PathIdentity { Known, NoFile, Unknown };

// Asks for no access at all, so that a file that another program holds open, or a
// directory, still answers; nothing of it is read or changed. A name that can open
// nothing (a device, bytes that are no name) leads to no file of the directory.
PathIdentity IdentityOfPath(const std::string& path, FileIdentity& identity) {
    std::wstring wide;
    if (!OpenablePath(path, wide)) return PathIdentity::NoFile;
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? PathIdentity::NoFile
                   : PathIdentity::Unknown;
    }
    // A device behind a link is no disk file, and OpenOutput refuses it as such.
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    const bool known = disk && IdentityOf(handle, identity);
    CloseHandle(handle);
    if (!disk) return PathIdentity::NoFile;
    return known ? PathIdentity::Known : PathIdentity::Unknown;
}

} // namespace

// The identity and the size are taken from the handle before the stream is made on it.
InputFile OpenInput(const std::string& path) {
    InputFile input;
    const HANDLE handle = OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        input.error = static_cast<int>(GetLastError());
        return input;
    }
    LARGE_INTEGER size;
    if (!IdentityOf(handle, input.identity)) {
        CloseHandle(handle);
        return input;
    }
    if (GetFileSizeEx(handle, &size) && size.QuadPart <= LONG_MAX)
        input.size = static_cast<long>(size.QuadPart);
    input.stream = FileStream(StreamOf(handle, _O_RDONLY | _O_BINARY, "rb"));
    return input;
}

// A name that leads to no file cannot be the input; one whose identity cannot be told
// counts as the input, since emptying it could destroy the design being read.
OutputFile LookAtOutput(const InputFile& input, const std::string& path) {
    OutputFile output;
    FileIdentity named;
    const PathIdentity found = IdentityOfPath(path, named);
    output.isInput =
        found == PathIdentity::Unknown || (found == PathIdentity::Known && named == input.identity);
    return output;
}

// Created or emptied, as fopen's "w" does; text mode, so that a line ends in CR LF.
std::FILE* OpenOutput(const std::string& path, OutputFile& output) {
    const HANDLE handle = OpenDiskFile(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) output.error = static_cast<int>(GetLastError());
    output.stream = FileStream(StreamOf(handle, _O_TEXT, "w"));
    return output.stream.get();
}
