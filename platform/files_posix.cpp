#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"
#include "platform/interruption.h"
#include "platform/posix_descriptors.h"

namespace {

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// A stream over a descriptor that was opened at offset 0 and is only read or only
// written from there on, as stdio's own would be, but made without a look at the
// descriptor's flags, and answering where it stands from what went through it, so that
// neither costs a system call per file.
// The offset type of the C library's seek callback: off64_t in glibc, off_t elsewhere.
template <typename Callback> struct SeekOffsetOf;
template <typename Offset> struct SeekOffsetOf<int (*)(void*, Offset*, int)> {
    using type = Offset;
};
using SeekOffset = SeekOffsetOf<cookie_seek_function_t*>::type;

struct Descriptor {
    int fd;
    SeekOffset position;
};

ssize_t ReadDescriptor(void* cookie, char* buffer, std::size_t size) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    const ssize_t got = read(descriptor->fd, buffer, size);
    if (got > 0) descriptor->position += got;
    return got;
}

// Every byte, or as many as went before a failure: stdio takes a short count for one.
ssize_t WriteDescriptor(void* cookie, const char* buffer, std::size_t size) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    const std::size_t done = WriteAll(descriptor->fd, buffer, size);
    descriptor->position += static_cast<SeekOffset>(done);
    return static_cast<ssize_t>(done);
}

int SeekDescriptor(void* cookie, SeekOffset* offset, int whence) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    if (whence == SEEK_CUR && *offset == 0) { // where it stands: known without asking
        *offset = descriptor->position;
        return 0;
    }
    const off_t to = lseek(descriptor->fd, static_cast<off_t>(*offset), whence);
    if (to < 0) return -1;
    descriptor->position = *offset = to;
    return 0;
}

int CloseDescriptor(void* cookie) {
    auto* descriptor = static_cast<Descriptor*>(cookie);
    const int closed = close(descriptor->fd);
    delete descriptor;
    return closed;
}

// What a stream over one of our descriptors needs of memory beyond the C library's
// own, taken before the file is opened: when memory has run out, std::bad_alloc comes
// before an output's name is created, not after.
using StreamCookie = std::unique_ptr<Descriptor>;
StreamCookie NewStreamCookie() { return std::make_unique<Descriptor>(); }

// A stream that owns `fd` (at offset 0), and `cookie`, from now on; null, with `fd`
// still open, when it cannot be made.
std::FILE* StreamOn(int fd, const char* mode, StreamCookie& cookie) {
    *cookie = Descriptor{fd, 0};
    std::FILE* stream = fopencookie(
        cookie.get(), mode, {ReadDescriptor, WriteDescriptor, SeekDescriptor, CloseDescriptor});
    if (stream != nullptr) cookie.release(); // CloseDescriptor deletes it
    return stream;
}

// Whether the opened output that `info` describes may be written: the one
// place where what was opened is judged. Only a regular file can be the input, the
// MTF file or the console's file; a FIFO or a device is written as it comes.
bool MayWriteTo(const struct stat& info, const FilesInUse& inUse, OutputFile& output) {
    return !S_ISREG(info.st_mode) || MayWriteOver(IdentityOf(info), inUse, output);
}

// The regular file that `fd`, standard output or error, writes to, if it is one.
std::optional<FileIdentity> ConsoleFileOf(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return IdentityOf(info);
}

// Asked once: neither changes while the program runs.
uid_t EffectiveUser() {
    static const uid_t user = geteuid();
    return user;
}
gid_t EffectiveGroup() {
    static const gid_t group = getegid();
    return group;
}
mode_t Umask() {
    static const mode_t mask = [] {
        const mode_t current = umask(0);
        umask(current);
        return current;
    }();
    return mask;
}

// Why the regular file `info` (at `path`) may not be written, 0 when it may. A file
// that nobody may write is read-only for an administrator too, who would pass every
// check of the system; the owner's own bit decides for the owner, the system for
// everyone else.
int ReadOnlyReason(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (EffectiveUser() == 0) return 0;
    if (info.st_uid == EffectiveUser()) return (info.st_mode & S_IWUSR) != 0 ? 0 : EACCES;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// lstat's look at `path`, and whether the file is one that no write may change, since
// it is immutable or only takes bytes at its end: opened as fopen's "w" opens, it is
// refused at the open, and a new file would be refused only at the rename over it,
// after the whole output was written. Linux's statx tells both in the one call.
bool LookWithoutFollowing(const std::string& path, struct stat& info, bool& unchangeable) {
    unchangeable = false;
#ifdef STATX_ATTR_IMMUTABLE
    struct statx look;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &look) != 0)
        return false;
    // What the judging of an output reads of it.
    info = {};
    info.st_mode = look.stx_mode;
    info.st_uid = look.stx_uid;
    info.st_gid = look.stx_gid;
    info.st_dev = makedev(look.stx_dev_major, look.stx_dev_minor);
    info.st_ino = look.stx_ino;
    info.st_nlink = look.stx_nlink;
    info.st_size = static_cast<off_t>(look.stx_size);
    unchangeable = (look.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
    return true;
#else
    return lstat(path.c_str(), &info) == 0;
#endif
}

// Whether a new file could not be renamed over the regular file `info` at `path`: in a
// folder with the sticky bit (such as /tmp) only the file's owner, the folder's owner
// or an administrator may. Known before anything is written, so that such a file is
// written in place, as in a folder that takes no new file. Our own files, the usual
// case, cost no look at the folder.
bool NoRenameOver(const std::string& path, const struct stat& info) {
    if (EffectiveUser() == 0 || info.st_uid == EffectiveUser()) return false;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat folderInfo;
    return stat(folder.c_str(), &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) != 0 &&
           folderInfo.st_uid != EffectiveUser();
}

// Opens what `path` holds for writing into it as it is, with `follow` through a link:
// a FIFO or a character device, or the regular file of a folder that takes no new
// file. Neither O_TRUNC nor waiting: the open changes nothing, and a FIFO that nobody
// reads fails (ENXIO) instead of holding up the batch. The one fstat then tells what
// was opened, and only a regular file that may be written is emptied, after its stream
// is made. O_NONBLOCK means nothing to a regular file; on a FIFO or a device it goes
// again, so that a write waits for the reader as usual. An opened file that cannot be
// told apart from the input counts as the input.
OutputFile WriteInPlace(const std::string& path, bool follow, const FilesInUse& inUse,
                        StreamCookie& cookie) {
    OutputFile output;
    const int fd = open(path.c_str(),
                        O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        output.error = errno;
        return output;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        output.error = errno;
        output.isInput = true;
        close(fd);
        return output;
    }
    if (S_ISBLK(info.st_mode) || !MayWriteTo(info, inUse, output)) {
        close(fd);
        return output;
    }
    // The descriptor's other status flags were not asked for: clearing them all clears
    // O_NONBLOCK alone.
    std::FILE* stream = nullptr;
    if (S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) == 0) stream = StreamOn(fd, "w", cookie);
    if (stream == nullptr) {
        output.error = errno;
        close(fd);
        return output;
    }
    FileStream opened(stream, BUFSIZ);
    if (S_ISREG(info.st_mode) && info.st_size > 0 && ftruncate(fd, 0) != 0) {
        output.error = errno;
        return output; // `opened` closes it, unchanged
    }
    if (S_ISREG(info.st_mode)) output.identity = IdentityOf(info);
    output.stream = std::move(opened);
    return output;
}

// What an output gets for a file at its name (`throughLink`: behind a link there) that
// is never replaced: a FIFO or a character device (or a socket at the name itself,
// whose open fails) is written into as it is, a block device is refused, and a folder
// fails as its open would. False, with `output` untouched, for any other file.
bool OpensAsItIs(const std::string& path, const struct stat& info, bool throughLink,
                 const FilesInUse& inUse, StreamCookie& cookie, OutputFile& output) {
    const mode_t type = info.st_mode;
    if (S_ISFIFO(type) || S_ISCHR(type) || (!throughLink && S_ISSOCK(type)))
        output = WriteInPlace(path, throughLink, inUse, cookie);
    else if (S_ISDIR(type))
        output.error = EISDIR;
    else if (!S_ISBLK(type))
        return false;
    return true;
}

// What tells this process's new files from every other's: its number, asked once,
// and a count of them.
unsigned long long NextNewFileTag() {
    static const unsigned long long process = static_cast<unsigned long long>(getpid());
    static unsigned long long count = 0;
    return process * 1000000 + ++count;
}

// Writes `path` as a new file beside it, created exclusively and never through a link,
// with `mode` (the replaced file's permissions, or 0666 that the umask cuts), which
// takes the name's place when its stream closes. With `existing` (the regular file at
// the name) a folder that takes no new file gets the file written in place instead.
OutputFile WriteNewFile(const std::string& path, mode_t mode, const struct stat* existing,
                        const FilesInUse& inUse, StreamCookie& cookie) {
    OutputFile output;
    auto replacement = std::make_unique<Replacement>();
    replacement->path = path;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        replacement->newPath = NewFileBeside(path, NextNewFileTag());
        replacement->watch = WatchNewFile(replacement->newPath);
        fd = open(replacement->newPath.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0) break;
        const int reason = errno;
        ForgetNewFile(replacement->watch);
        errno = reason;
        if (errno != EEXIST) break; // a file of another run, left by a kill
    }
    if (fd < 0) {
        if (existing != nullptr) return WriteInPlace(path, false, inUse, cookie);
        output.error = errno;
        return output;
    }
    // A file of another owner or group (an administrator's run over a user's files)
    // keeps them, where the system lets us give them; the bits come after, since a
    // change of owner may clear some.
    if (existing != nullptr &&
        (existing->st_uid != EffectiveUser() || existing->st_gid != EffectiveGroup()))
        (void)!fchown(fd, existing->st_uid, existing->st_gid);
    // The umask cut what the old file had: it gets its own bits back.
    if (existing != nullptr && (mode & Umask()) != 0) fchmod(fd, mode);
    struct stat info;
    std::FILE* stream = nullptr;
    if (fstat(fd, &info) != 0 || (stream = StreamOn(fd, "w", cookie)) == nullptr) {
        output.error = errno;
        close(fd);
        RemoveNewFile(*replacement);
        return output;
    }
    output.stream = FileStream(stream, BUFSIZ);
    output.stream.ReplaceOnClose(std::move(replacement));
    output.identity = IdentityOf(info);
    return output;
}

} // namespace

const ConsoleFiles& ConsoleFilesOfRun() {
    static const ConsoleFiles console = {
        {ConsoleFileOf(STDOUT_FILENO), ConsoleFileOf(STDERR_FILENO)}};
    return console;
}

// O_NONBLOCK keeps the open itself from waiting for the other end of a FIFO; on the
// regular file that is all that is kept open it changes nothing. The one fstat tells
// the type, the identity and the size.
InputFile OpenInput(const std::string& path) {
    InputFile input;
    StreamCookie cookie = NewStreamCookie();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    struct stat info;
    std::FILE* stream = nullptr;
    if (fstat(fd, &info) != 0)
        input.error = errno;
    else if (S_ISREG(info.st_mode) && (stream = StreamOn(fd, "rb", cookie)) == nullptr)
        input.error = errno;
    if (stream == nullptr) {
        close(fd);
        return input;
    }
    input.identity = IdentityOf(info);
    // The end of an open regular file is where its size says: no seeking is needed.
    input.size = static_cast<std::int64_t>(info.st_size);
    input.stream = FileStream(stream, BUFSIZ);
    return input;
}

// A name that leads to no file cannot be the input. One that cannot be looked at for
// another reason cannot be told apart from it, and so counts as the input.
OutputFile LookAtOutput(const InputFile& input, const std::string& path) {
    OutputFile output;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        output.isInput =
            errno != ENOENT && errno != ENOTDIR && errno != ELOOP && errno != ENAMETOOLONG;
        if (output.isInput) output.error = errno;
        return output;
    }
    output.isInput = IdentityOf(info) == input.identity;
    return output;
}

// One look at the name, without following a link, decides what is done with it: only a
// FIFO or a character device is ever written into as it is (and a regular file where
// the folder takes no new file); everything else that may be written gets a new file,
// which replaces whatever the name holds by then, so that a name swapped meanwhile
// for a link to another file never leads the writes there.
OutputFile OpenOutput(const std::string& path, const FilesInUse& inUse) {
    StreamCookie cookie = NewStreamCookie();
    OutputFile output;
    struct stat named;
    bool unchangeable = false;
    if (!LookWithoutFollowing(path, named, unchangeable)) {
        if (errno == ENOENT) return WriteNewFile(path, 0666, nullptr, inUse, cookie);
        output.error = errno;
        return output;
    }
    if (S_ISLNK(named.st_mode)) {
        struct stat target;
        if (stat(path.c_str(), &target) != 0) {
            // A link that leads to no file is replaced; one that cannot be followed (a
            // loop, a folder that may not be searched) fails as an open through it does.
            if (errno == ENOENT) return WriteNewFile(path, 0666, nullptr, inUse, cookie);
            output.error = errno;
            return output;
        }
        if (OpensAsItIs(path, target, true, inUse, cookie, output)) return output;
        if (!MayWriteTo(target, inUse, output)) return output;
        return WriteNewFile(path, 0666, nullptr, inUse, cookie);
    }
    if (OpensAsItIs(path, named, false, inUse, cookie, output)) return output;
    if (!MayWriteTo(named, inUse, output)) return output;
    output.error = unchangeable ? EPERM : ReadOnlyReason(path, named);
    if (output.error != 0) return output;
    if (NoRenameOver(path, named)) return WriteInPlace(path, false, inUse, cookie);
    return WriteNewFile(path, named.st_mode & 0777, &named, inUse, cookie);
}

bool PutInPlace(Replacement& replacement) {
    const bool placed = rename(replacement.newPath.c_str(), replacement.path.c_str()) == 0;
    if (!placed) {
        RemoveNewFile(replacement);
        return false;
    }
    ForgetNewFile(replacement.watch);
    return true;
}

void RemoveNewFile(Replacement& replacement) {
    const int reason = errno;
    unlink(replacement.newPath.c_str());
    ForgetNewFile(replacement.watch);
    errno = reason;
}

int LastStreamError() { return errno; }

std::string ErrorText(int error) { return std::strerror(error); }
