#include "platform/files.h"

#include <utility>

FileStream::FileStream(std::FILE* stream, std::size_t bufferSize) : stream_(stream) {
    if (stream_ == nullptr || bufferSize == 0) return;
    buffer_ = std::make_unique<char[]>(bufferSize);
    std::setvbuf(stream_, buffer_.get(), _IOFBF, bufferSize);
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

bool ConsoleFiles::Holds(const FileIdentity& identity) const {
    for (const std::optional<FileIdentity>& file : files)
        if (file == identity) return true;
    return false;
}
