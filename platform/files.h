// Opening the batch's inputs and outputs, and telling whether an output is the input.
// Paths are in the open form (platform/paths.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What tells one file from every other: the same for every name that leads to it.
struct FileIdentity {
    std::uint64_t volume;
    std::uint64_t file;
    bool operator==(const FileIdentity&) const = default;
};

// A new file that is written in place of an output: once it is complete and closed it
// takes the name's place in one step, so that the name holds the old file or the new
// one, never a part of either. Its names are made before the file is, so that nothing
// needs memory once it exists. `watch` is its place among the names that a signal
// which ends the program removes (platform/interruption.h), -1 for none.
struct Replacement {
    std::string newPath; // beside the name, beginning with '.'
    std::string path;    // the name that it takes
    int watch = -1;
};

// A stream and the buffer that it may have been given, owned together: the stream is
// closed, by Close or when this goes, before the buffer goes. A stream over a new file
// that replaces a name (a Replacement) puts it in place only when Close closes it
// without a failure; otherwise, and when this goes unclosed, the new file is removed
// and the name keeps what it held. Moves, never copies.
class FileStream {
public:
    FileStream() = default;
    // Takes `stream`, which may be null. With a `bufferSize`, the stream is given a
    // full buffer of that many bytes of its own, so that it needs no look of its own
    // at the file; without (or without memory for one), it keeps the C runtime's.
    // Never throws.
    explicit FileStream(std::FILE* stream, std::size_t bufferSize = 0);
    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream() { Discard(); }

    std::FILE* get() const { return stream_; }
    bool IsOpen() const { return stream_ != nullptr; }
    // From now on the stream writes `replacement`'s new file.
    void ReplaceOnClose(std::unique_ptr<Replacement> replacement);
    // Closes the stream now, so that the caller learns whether the close succeeded
    // (true also when nothing was open); a new file then takes its name's place, and a
    // failure to put it there counts as a failed close (the system's reason as a
    // stream call leaves it, platform/errors.h). Its buffer stays until this goes.
    bool Close();
    // Closes the stream, removing a new file that has not taken its name's place.
    void Discard();

private:
    std::FILE* stream_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<Replacement> replacement_;
};

// Puts the complete, closed new file of `replacement` in its name's place; false, with
// the system's reason as a stream call leaves it, when it cannot (the new file is then
// removed). RemoveNewFile removes the new file and leaves the reason of the last failed
// stream call as it was. Both stop watching it for signals.
bool PutInPlace(Replacement& replacement);
void RemoveNewFile(Replacement& replacement);

// Flushes and closes `out` (an open stream). Returns whether everything written to it
// reached the file; when not, and `error` is still 0, `error` becomes the system's
// reason (platform/errors.h) as the failed call gave it, 0 for none. The last flush is
// made and checked before the close, since some C runtimes report its failure only to
// fflush, and the stream's error indicator covers the writes before it. A new file
// that replaces a name takes its place only when all of that succeeded, and is
// removed otherwise.
bool CloseAndCheck(FileStream& out, int& error);

// An input open for binary reading, with what was learnt of it when it was opened.
struct InputFile {
    FileStream stream; // not open when the input could not be opened
    FileIdentity identity{};
    std::int64_t size = -1; // in bytes, as it was when opened; -1 when it could not be measured
    // Why it could not be opened: the system's error (platform/errors.h), 0 when the
    // refusal has no system reason (a FIFO, a device).
    int error = 0;
};

// Opens an input for binary reading. Only a regular file opens: a FIFO or a device met
// in a directory of designs is refused instead of holding up the batch (on Windows
// also a reserved device name such as AUX.HMP, before anything is opened). An input
// whose identity cannot be told is refused too: its outputs could not be told from it.
InputFile OpenInput(const std::string& path);

// The outputs that a batch has written, each kept with a number that tells which input
// it was written for, found by identity in constant time. An output takes 12 bytes of
// a table made at the start for the outputs that the batch may write (larger only if
// more come): a batch of 20,000 designs keeps its 40,000 outputs in 640 KiB, where a
// node and a name each took more than 80 bytes.
class WrittenOutputs {
public:
    explicit WrittenOutputs(std::size_t expected = 0) : expected_(expected) {}
    // `writtenFor` is below 2^32 - 1.
    void Add(const FileIdentity& identity, std::uint32_t writtenFor);
    // The number that `identity` was added with, if it was.
    std::optional<std::uint32_t> WrittenFor(const FileIdentity& identity) const;

private:
    // The file's number in two halves, so that a slot takes 12 bytes, not 16.
    struct Slot {
        std::uint32_t fileLow = 0;
        std::uint32_t fileHigh = 0;
        std::uint32_t entry = 0; // 1 + the input's number; 0 in an empty slot
    };
    // The outputs on one volume: nearly always the only one.
    struct Volume {
        std::uint64_t volume = 0;
        std::vector<Slot> slots;
        std::size_t count = 0;
    };
    const Volume* Find(std::uint64_t volume) const;
    Volume* Find(std::uint64_t volume);

    std::size_t expected_;
    std::vector<Volume> volumes_;
};

// The files of one conversion that an output must never write over, besides the files
// that the console (standard output and error) writes to; a file not known here is not
// compared.
struct FilesInUse {
    std::optional<FileIdentity> input;
    std::optional<FileIdentity> mtf; // the open MTF file, once the TXT file is opened
    // The outputs that the batch wrote before this conversion: none is written twice.
    const WrittenOutputs* written = nullptr;
};

// The regular files that standard output and error write to (disk files on Windows),
// taken once for the run: an output that is one of them would mix the console's text
// into its own. A console that is no such file (a terminal, a pipe, a device) has none.
// A disk file whose identity cannot be read could be any file: no output can be told
// apart from it (`unknownFile`), and MayWriteOver refuses every one.
struct ConsoleFiles {
    std::optional<FileIdentity> files[2]; // standard output's, standard error's
    bool unknownFile = false;
    // Whether `identity` is one of the known files.
    bool Holds(const FileIdentity& identity) const;
};
// Asked of the system at the first call, when the run's first output is opened.
const ConsoleFiles& ConsoleFilesOfRun();

struct OutputFile;

// The one rule for an output that is a regular (disk) file `found`: it may be
// written or replaced unless it is a file in `inUse` or the console's. `output` learns
// whether it is the input, or an output written before, which have refusals of their
// own.
bool MayWriteOver(const FileIdentity& found, const FilesInUse& inUse, OutputFile& output);

// An output, as the look at its name or its open found it.
struct OutputFile {
    FileStream stream; // open once OpenOutput has opened it and may write
    // It is the input, or it could not be told apart from it: writing could destroy
    // the design.
    bool isInput = false;
    std::optional<FileIdentity> identity; // once open, if it is a regular file
    // The name reaches an output of an earlier conversion, written for the input of
    // this number (WrittenOutputs): refused, never written twice.
    std::optional<std::uint32_t> writtenFor;
    // Why the open or the look failed: errno, or GetLastError on Windows; 0 when the
    // refusal has no reason of the system's (the input, the MTF file, the console's
    // file, a device on Windows).
    int error = 0;
};

// Looks once at the file that `path` names (following links), if there is one, and
// tells whether it is the input. Two names of one file are the same input, however
// they are spelt.
OutputFile LookAtOutput(const InputFile& input, const std::string& path);

// Opens a text output for writing and judges what its name holds before a byte of it
// changes: a file in `inUse` or the console's file is refused and left as it was, and
// so is a read-only file (also for an administrator) and a block device. A new name, a
// regular file or a link (that leads to a regular file or to no file) gets a new file
// beside it, created afresh with the replaced file's permissions (else the umask's),
// which takes the name's place when its stream closes without a failure
// (FileStream::Close); the link is replaced, never followed, and another name of the
// old file keeps its content. Where the folder takes no new file, an existing regular
// file is written in place, emptied first. A FIFO or a character device, or a link to
// one, is written into as it is, never emptied: one that nobody reads fails to open
// instead of holding up the batch. On Windows anything but a disk file is refused (a
// reserved device name such as NUL.MTF before anything is opened), and so is a name
// that reaches an existing file only by that file's short name, which would write
// over another file (platform/windows_names.h).
OutputFile OpenOutput(const std::string& path, const FilesInUse& inUse);

// For the platforms' sources: the name of the new file that replaces `path`, beside
// it: '.', the output's name (its first 200 bytes, cut between characters, so that
// the name stays within every file system's limit), '.', `tag` and ".new". A name
// that begins with '.' is found by no pattern that does not begin with one.
std::string NewFileBeside(const std::string& path, unsigned long long tag);
