// Opening the batch's inputs and outputs, and telling whether an output is the input.
// Paths are in the open form (platform/paths.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// An output: what the one look at its name, taken before it is opened, told, and the
// stream that OpenOutput opens on it.
struct OutputFile {
    // It leads to the open input, or it could not be told apart from it: opening it
    // could empty the input.
    bool isInput = false;
    // An existing file that is not a regular one (a FIFO, a device): its open must not
    // wait for the other end.
    bool isSpecial = false;
    FileStream stream; // open once OpenOutput has opened it
    // Why it could not be opened, or told apart from the input: the system's error
    // (platform/errors.h), 0 when the refusal has no system reason (it is the input).
    int error = 0;
};

// Looks once at the file that `path` names (following links), if there is one. Two
// names of one file are the same input, however they are spelt.
OutputFile LookAtOutput(const InputFile& input, const std::string& path);

// Creates or empties a text output for writing, as the look at `path` that `output`
// holds says, and returns its stream, which `output` holds; null when it cannot be
// opened. An existing FIFO that nobody reads fails to open instead of holding up the
// batch, and one that is read is then written as any file is. On Windows anything but
// a disk file is refused (a reserved device name such as NUL.MTF before anything is
// opened).
std::FILE* OpenOutput(const std::string& path, OutputFile& output);
