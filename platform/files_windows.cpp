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
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <windows.h>

#include "platform/errors.h"
#include "platform/interruption.h"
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

// Whether the output that `information` describes may be written. The input, the MTF
// file and the console's file are refused; so is a hidden or system file, which fopen's
// "w" (CREATE_ALWAYS with normal attributes) cannot open either, and a read-only file
// or a folder, which an administrator's open or a rename over it would not refuse.
bool MayWriteTo(const BY_HANDLE_FILE_INFORMATION& information, const FilesInUse& inUse,
                OutputFile& output) {
    if (!MayWriteOver(IdentityFrom(information), inUse, output)) return false;
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) !=
        0) {
        output.error = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

// What a name tells of the file it leads to.
enum class PathIdentity { Known, NoFile, Unknown };

// A handle for a look at what `wide` names, which asks for no access at all, so that a
// file that another program holds open, or a directory, still answers; nothing of it
// is read or changed.
HANDLE LookAt(const std::wstring& wide) {
    return CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A name that can open nothing (a device, bytes that are no name) leads to no file of
// the directory.
PathIdentity IdentityOfPath(const std::string& path, FileIdentity& identity) {
    std::wstring wide;
    if (!OpenablePath(path, wide)) return PathIdentity::NoFile;
    const HANDLE handle = LookAt(wide);
    if (handle == INVALID_HANDLE_VALUE) {
        // A link that leads round in a loop leads to no file either.
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       error == ERROR_CANT_RESOLVE_FILENAME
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
// to, if it is one; `unknown` is set for a disk file whose identity cannot be read (a
// handle opened for writing alone may not read it).
std::optional<FileIdentity> ConsoleFileOf(DWORD which, bool& unknown) {
    const HANDLE handle = GetStdHandle(which);
    FileIdentity identity;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) != FILE_TYPE_DISK)
        return std::nullopt;
    if (!IdentityOf(handle, identity)) {
        unknown = true;
        return std::nullopt;
    }
    return identity;
}

// The file's own name, as the opened handle gives it, differs from the last component
// of the name that opened it: the name reached the file by its short name.
bool ReachedByAnotherName(HANDLE handle, const std::string& path) {
    std::wstring wide;
    if (!WideOf(path, wide)) return false;
    alignas(FILE_NAME_INFO) char buffer[sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t)];
    auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer);
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, info, sizeof buffer)) return false;
    const std::wstring own =
        LastComponent(std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t)));
    const std::wstring requested = LastComponent(wide);
    // Letter case as the file system compares it, not only ASCII's.
    return CompareStringOrdinal(requested.c_str(), static_cast<int>(requested.size()), own.c_str(),
                                static_cast<int>(own.size()), TRUE) != CSTR_EQUAL;
}

// What tells this process's new files from every other's.
unsigned long long NextNewFileTag() {
    static const unsigned long long process = GetCurrentProcessId();
    static unsigned long long count = 0;
    return process * 1000000 + ++count;
}

// The old way, for a folder that takes no new file: the existing disk file opened as
// it is (OPEN_EXISTING empties nothing), judged by what the handle says, and only then
// emptied, as fopen's "w" would have done at once.
OutputFile WriteInPlace(const std::string& path, const FilesInUse& inUse) {
    OutputFile output;
    const HANDLE handle = OpenDiskFile(path, GENERIC_WRITE, OPEN_EXISTING, output.error);
    if (handle == INVALID_HANDLE_VALUE) return output;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) {
        output.error = static_cast<int>(GetLastError());
        output.isInput = true; // it cannot be told apart from the input
        CloseHandle(handle);
        return output;
    }
    if (!MayWriteTo(information, inUse, output)) {
        CloseHandle(handle);
        return output;
    }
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

// A new file beside `path`, created afresh (CREATE_NEW), which takes the name's place
// when its stream closes; one that others may remove while it is open, so that a
// closed console's handler can. With `existed`, a folder that takes no new file gets
// the existing file written in place instead.
OutputFile WriteNewFile(const std::string& path, bool existed, const FilesInUse& inUse) {
    OutputFile output;
    auto replacement = std::make_unique<Replacement>();
    replacement->path = path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        replacement->newPath = NewFileBeside(path, NextNewFileTag());
        std::wstring wide;
        if (!WideOf(replacement->newPath, wide)) break;
        replacement->watch = WatchNewFile(replacement->newPath);
        handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) break;
        error = GetLastError();
        ForgetNewFile(replacement->watch);
        if (error != ERROR_FILE_EXISTS) break; // a file of another run, left by a kill
    }
    if (handle == INVALID_HANDLE_VALUE) {
        if (existed) return WriteInPlace(path, inUse);
        output.error = static_cast<int>(error);
        return output;
    }
    FileIdentity identity;
    if (!IdentityOf(handle, identity)) {
        output.error = static_cast<int>(GetLastError());
        CloseHandle(handle);
        RemoveNewFile(*replacement);
        return output;
    }
    FileStream opened(StreamOf(handle, _O_TEXT, "w"));
    if (!opened.IsOpen()) {
        output.error = errno;
        RemoveNewFile(*replacement);
        return output;
    }
    _doserrno = 0; // the reason of a write that fails is that write's
    output.stream = std::move(opened);
    output.stream.ReplaceOnClose(std::move(replacement));
    output.identity = identity;
    return output;
}

} // namespace

const ConsoleFiles& ConsoleFilesOfRun() {
    static const ConsoleFiles console = [] {
        ConsoleFiles files;
        files.files[0] = ConsoleFileOf(STD_OUTPUT_HANDLE, files.unknownFile);
        files.files[1] = ConsoleFileOf(STD_ERROR_HANDLE, files.unknownFile);
        return files;
    }();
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
    input.size = static_cast<std::int64_t>(SizeFrom(information));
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

// One look at the name (LookAt) decides: a new name or a disk file that may be written
// gets a new file, which replaces whatever the name holds once it is complete; anything
// else is refused as it stands. The handle tells what the file is and its own name, so
// that a name that reaches a file by its short name is told (platform/windows_names.h).
OutputFile OpenOutput(const std::string& path, const FilesInUse& inUse) {
    OutputFile output;
    std::wstring wide;
    if (!OpenablePath(path, wide)) return output;
    const HANDLE look = LookAt(wide);
    if (look == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return WriteNewFile(path, false, inUse);
        output.error = static_cast<int>(error);
        return output;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool disk = GetFileType(look) == FILE_TYPE_DISK;
    const bool known = disk && GetFileInformationByHandle(look, &information);
    const DWORD error = known ? 0 : GetLastError();
    const bool shortName = known && ReachedByAnotherName(look, path);
    CloseHandle(look);
    if (!disk || shortName) return output; // a device, or another file's short name
    if (!known) {
        output.error = static_cast<int>(error);
        output.isInput = true; // it cannot be told apart from the input
        return output;
    }
    if (!MayWriteTo(information, inUse, output)) return output;
    return WriteNewFile(path, true, inUse);
}

bool PutInPlace(Replacement& replacement) {
    std::wstring from, to;
    const bool placed = WideOf(replacement.newPath, from) && WideOf(replacement.path, to) &&
                        MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!placed) {
        _doserrno = static_cast<unsigned long>(GetLastError());
        RemoveNewFile(replacement);
        return false;
    }
    ForgetNewFile(replacement.watch);
    return true;
}

void RemoveNewFile(Replacement& replacement) {
    std::wstring wide;
    if (WideOf(replacement.newPath, wide)) DeleteFileW(wide.c_str());
    ForgetNewFile(replacement.watch);
}

// Taken once: a later failure without a reason of the system's shows none, not this.
int LastStreamError() { return static_cast<int>(std::exchange(_doserrno, 0)); }

// The system's message (platform/windows_errors.h), in the console's code page as a
// path is shown.
std::string ErrorText(int error) {
    return DisplayForm(SystemMessage(static_cast<unsigned long>(error)));
}
