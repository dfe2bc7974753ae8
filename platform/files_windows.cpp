// Files are opened by handle through the wide interface (CreateFileW), with the name
// that OpenablePath checked: the ANSI interface would open a best-fit form of a name
// that the code page lacks, another file than the one listed. The handle tells what
// the file is before a stream is made on it.
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <optional>
#include <utility>
#include <windows.h>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/windows_errors.h"
#include "platform/windows_names.h"

namespace {

// Opens a disk file, never anything else: a handle to a pipe, a console or another
// device is closed again before a byte goes through it. `error` is the system's reason
// when the open fails, 0 when a name or a handle is refused. With `existed`, an open
// that may create the file tells whether it found the file there already (and leaves
// it as it was when it returns no handle).
HANDLE OpenDiskFile(const std::string& path, DWORD access, DWORD disposition, int& error,
                    bool* existed = nullptr) {
    std::wstring wide;
    if (!OpenablePath(path, wide)) return INVALID_HANDLE_VALUE;
    // The sharing of the C runtime's own fopen.
    const HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return handle;
    }
    const bool found = GetLastError() == ERROR_ALREADY_EXISTS;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    if (existed != nullptr) *existed = found;
    return handle;
}

// A stream over `handle`, which it then owns; null (and the handle closed) on failure.
std::FILE* StreamOf(HANDLE handle, int flags, const char* mode) {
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
FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::uint64_t SizeFrom(const BY_HANDLE_FILE_INFORMATION& information) {
    return (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
}

bool IdentityOf(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    identity = IdentityFrom(information);
    return true;
}

// Whether the opened output that `information` describes may be written. The input,
// the MTF file and the console's file are refused; so is a hidden or system file, which
// fopen's "w" (CREATE_ALWAYS with normal attributes) cannot open either.
bool MayWriteTo(const BY_HANDLE_FILE_INFORMATION& information, const FilesInUse& inUse,
                OutputFile& output) {
    if (!MayWriteOver(IdentityFrom(information), inUse, output.isInput)) return false;
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
        output.error = ERROR_ACCESS_DENIED;
        return false;
    }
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

// The disk file that the standard handle `which` (of standard output or error) writes
// to, if it is one.
std::optional<FileIdentity> ConsoleFileOf(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    FileIdentity identity;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) != FILE_TYPE_DISK || !IdentityOf(handle, identity))
        return std::nullopt;
    return identity;
}

} // namespace

const ConsoleFiles& ConsoleFilesOfRun() {
    static const ConsoleFiles console = {
        {ConsoleFileOf(STD_OUTPUT_HANDLE), ConsoleFileOf(STD_ERROR_HANDLE)}};
    return console;
}

// The identity and the size are taken from the handle, in one call, before the stream
// is made on it.
InputFile OpenInput(const std::string& path) {
    InputFile input;
    const HANDLE handle = OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING, input.error);
    if (handle == INVALID_HANDLE_VALUE) return input;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) {
        input.error = static_cast<int>(GetLastError());
        CloseHandle(handle);
        return input;
    }
    input.identity = IdentityFrom(information);
    if (SizeFrom(information) <= LONG_MAX) input.size = static_cast<long>(SizeFrom(information));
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

// Opened as it is (OPEN_ALWAYS creates a missing file and empties nothing), judged by
// what the handle says, and only then emptied, as fopen's "w" would have done at once;
// text mode, so that a line ends in CR LF.
OutputFile OpenOutput(const std::string& path, const FilesInUse& inUse) {
    OutputFile output;
    // A name that reaches an existing file only by that file's short name would write
    // over another file than the one named (platform/windows_names.h): it is
    // refused as such, with no reason of the system's, whether it opened or not. A file
    // that the open has just created was reached by its own name: only one that was
    // there before needs the search.
    bool existed = true;
    const HANDLE handle = OpenDiskFile(path, GENERIC_WRITE, OPEN_ALWAYS, output.error, &existed);
    if (existed && ReachesAnotherFileByShortName(path)) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        output.error = 0;
        return output;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        // Nothing was opened, so nothing can be changed: a look at the name only tells
        // the input (read-only, say) from any other file that cannot be opened.
        FileIdentity named;
        output.isInput = inUse.input.has_value() &&
                         IdentityOfPath(path, named) == PathIdentity::Known &&
                         named == *inUse.input;
        return output;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) {
        output.error = static_cast<int>(GetLastError());
        output.isInput = true; // it cannot be told apart from the input
        CloseHandle(handle);
        return output;
    }
    // Every check of the opened output is made here, before a byte of it changes.
    if (!MayWriteTo(information, inUse, output)) {
        CloseHandle(handle);
        return output;
    }
    // The stream owns the handle from here on; it is emptied only once the stream is
    // made, so that a failure leaves it as it was.
    FileStream opened(StreamOf(handle, _O_TEXT, "w"));
    if (!opened.IsOpen()) {
        output.error = errno;
        return output;
    }
    if (SizeFrom(information) > 0 && !SetEndOfFile(handle)) { // the handle stands at offset 0
        output.error = static_cast<int>(GetLastError());
        return output; // `opened` closes it, unchanged
    }
    output.identity = IdentityFrom(information);
    output.stream = std::move(opened);
    return output;
}

int LastStreamError() { return static_cast<int>(_doserrno); }

// The system's message (platform/windows_errors.h), in the console's code page as a
// path is shown.
std::string ErrorText(int error) {
    return DisplayForm(SystemMessage(static_cast<unsigned long>(error)));
}
