#include "platform/files.h"

#include <new>
#include <utility>

#include "platform/errors.h"

// Without memory for a buffer of its own the stream keeps the C runtime's: the stream
// is taken either way, so that it is closed, and nothing is thrown.
FileStream::FileStream(std::FILE* stream, std::size_t bufferSize) : stream_(stream) {
    if (stream_ == nullptr || bufferSize == 0) return;
    buffer_.reset(new (std::nothrow) char[bufferSize]);
    if (buffer_ != nullptr) std::setvbuf(stream_, buffer_.get(), _IOFBF, bufferSize);
}

FileStream::FileStream(FileStream&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), buffer_(std::move(other.buffer_)) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    if (this != &other) {
        Close();
        stream_ = std::exchange(other.stream_, nullptr);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

bool FileStream::Close() {
    if (stream_ == nullptr) return true;
    return std::fclose(std::exchange(stream_, nullptr)) == 0;
}

bool CloseAndCheck(FileStream& out, int& error) {
    // A failed write leaves the stream's error indicator; with nothing called since,
    // the reason is still the last one met.
    const bool failedBefore = std::ferror(out.get()) != 0;
    int reason = failedBefore ? LastStreamError() : 0;
    const bool flushed = std::fflush(out.get()) == 0;
    if (!flushed) reason = LastStreamError();
    const bool closed = out.Close();
    if (!closed && flushed && !failedBefore) reason = LastStreamError();
    const bool written = !failedBefore && flushed && closed;
    if (!written && error == 0) error = reason;
    return written;
}

bool MayWriteOver(const FileIdentity& opened, const FilesInUse& inUse, bool& isInput) {
    isInput = inUse.input == opened;
    return !isInput && inUse.mtf != opened && !ConsoleFilesOfRun().Holds(opened);
}

bool ConsoleFiles::Holds(const FileIdentity& identity) const {
    for (const std::optional<FileIdentity>& file : files)
        if (file == identity) return true;
    return false;
}
