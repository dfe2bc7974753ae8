// Opening the batch's inputs and outputs, and telling whether an output is the input.
// Paths are in the open form (platform/paths.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// What tells one file from every other: the same for every name that leads to it.
struct FileIdentity {
    std::uint64_t volume;
    std::uint64_t file;
    bool operator==(const FileIdentity&) const = default;
};

// A stream and the buffer that it may have been given, owned together: the stream is
// closed, by Close or when this goes, before the buffer goes. Moves, never copies.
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
    ~FileStream() { Close(); }

    std::FILE* get() const { return stream_; }
    bool IsOpen() const { return stream_ != nullptr; }
    // Closes the stream now, so that the caller learns whether the close succeeded
    // (true also when nothing was open). Its buffer stays until this goes.
    bool Close();

private:
    std::FILE* stream_ = nullptr;
    std::unique_ptr<char[]> buffer_;
};

// Flushes and closes `out` (an open stream). Returns whether everything written to it
// reached the file; when not, and `error` is still 0, `error` becomes the system's
// reason (platform/errors.h) as the failed call gave it, 0 for none. The last flush is
// made and checked before the close, since some C runtimes report its failure only to
// fflush, and the stream's error indicator covers the writes before it.
bool CloseAndCheck(FileStream& out, int& error);

// An input open for binary reading, with what was learnt of it when it was opened.
struct InputFile {
    FileStream stream; // not open when the input could not be opened
    FileIdentity identity{};
    long size = -1; // in bytes, as it was when opened; -1 when it could not be measured
    // Why it could not be opened: the system's error (platform/errors.h), 0 when the
    // refusal has no system reason (a FIFO, a device).
    int error = 0;
};

// Opens an input for binary reading. Only a regular file opens: a FIFO or a device met
// in a directory of designs is refused instead of holding up the batch (on Windows
// also a reserved device name such as AUX.HMP, before anything is opened). An input
// whose identity cannot be told is refused too: its outputs could not be told from it.
InputFile OpenInput(const std::string& path);

// The files of one conversion that an output must never write over, besides the files
// that the console (standard output and error) writes to; a file not known here is not
// compared.
struct FilesInUse {
    std::optional<FileIdentity> input;
    std::optional<FileIdentity> mtf; // the open MTF file, once the TXT file is opened
};

// The regular files that standard output and error write to (disk files on Windows),
// taken once for the run: an output that is one of them would mix the console's text
// into its own. A console that is no such file (a terminal, a pipe, a device) has none.
struct ConsoleFiles {
    std::optional<FileIdentity> files[2]; // standard output's, standard error's
    bool Holds(const FileIdentity& identity) const;
};
// Asked of the system at the first call, when the run's first output is opened.
const ConsoleFiles& ConsoleFilesOfRun();

// The one rule for an opened output that is a regular (disk) file `opened`: it may be
// written unless it is a file in `inUse` or the console's. `isInput` tells whether it
// is the input, which has a refusal of its own.
bool MayWriteOver(const FileIdentity& opened, const FilesInUse& inUse, bool& isInput);

// An output, as the look at its name or its open found it.
struct OutputFile {
    FileStream stream; // open once OpenOutput has opened it and may write
    // It is the input, or it could not be told apart from it: writing could destroy
    // the design.
    bool isInput = false;
    std::optional<FileIdentity> identity; // once open, if it is a regular file
    // Why the open or the look failed: errno, or GetLastError on Windows; 0 when the
    // refusal has no reason of the system's (the input, the MTF file, the console's
    // file, a device on Windows).
    int error = 0;
};

// Looks once at the file that `path` names (following links), if there is one, and
// tells whether it is the input. Two names of one file are the same input, however
// they are spelt.
OutputFile LookAtOutput(const InputFile& input, const std::string& path);

// Opens a text output for writing, creating it if need be, and judges what was opened
// before a byte of it changes: a file in `inUse` or the console's file is refused and
// left as it was; anything else is emptied and its stream, which the result holds, is
// returned. An existing FIFO that nobody reads fails to open instead of holding up the
// batch, and one that is read is then written as any file is; a FIFO or a device is
// never emptied. On Windows anything but a disk file is refused (a reserved device
// name such as NUL.MTF before anything is opened), and so is a name that reaches an
// existing file only by that file's short name, which would write over another file
// (platform/windows_names.h).
OutputFile OpenOutput(const std::string& path, const FilesInUse& inUse);
