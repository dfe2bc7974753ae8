#include "platform/files.h"

#include <new>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/paths.h"

// Without memory for a buffer of its own the stream keeps the C runtime's: the stream
// is taken either way, so that it is closed, and nothing is thrown.
FileStream::FileStream(std::FILE* stream, std::size_t bufferSize) : stream_(stream) {
    if (stream_ == nullptr || bufferSize == 0) return;
    buffer_.reset(new (std::nothrow) char[bufferSize]);
    if (buffer_ != nullptr) std::setvbuf(stream_, buffer_.get(), _IOFBF, bufferSize);
}

FileStream::FileStream(FileStream&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), buffer_(std::move(other.buffer_)),
      replacement_(std::move(other.replacement_)) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    if (this != &other) {
        Discard();
        stream_ = std::exchange(other.stream_, nullptr);
        buffer_ = std::move(other.buffer_);
        replacement_ = std::move(other.replacement_);
    }
    return *this;
}

void FileStream::ReplaceOnClose(std::unique_ptr<Replacement> replacement) {
    replacement_ = std::move(replacement);
}

bool FileStream::Close() {
    if (stream_ == nullptr) return true;
    const bool closed = std::fclose(std::exchange(stream_, nullptr)) == 0;
    if (replacement_ == nullptr) return closed;
    const std::unique_ptr<Replacement> replacement = std::move(replacement_);
    if (closed) return PutInPlace(*replacement);
    RemoveNewFile(*replacement); // which keeps the close's reason
    return false;
}

void FileStream::Discard() {
    if (stream_ != nullptr) std::fclose(std::exchange(stream_, nullptr));
    if (replacement_ == nullptr) return;
    RemoveNewFile(*replacement_);
    replacement_.reset();
}

bool CloseAndCheck(FileStream& out, int& error) {
    // A failed write leaves the stream's error indicator; with nothing called since,
    // the reason is still the last one met.
    const bool failedBefore = std::ferror(out.get()) != 0;
    int reason = failedBefore ? LastStreamError() : 0;
    const bool flushed = std::fflush(out.get()) == 0;
    if (!flushed) reason = LastStreamError();
    bool closed = false;
    if (failedBefore || !flushed) {
        out.Discard(); // an incomplete new file never takes its name's place
    } else {
        closed = out.Close();
        if (!closed) reason = LastStreamError();
    }
    const bool written = !failedBefore && flushed && closed;
    if (!written && error == 0) error = reason;
    return written;
}

bool MayWriteOver(const FileIdentity& found, const FilesInUse& inUse, OutputFile& output) {
    output.isInput = inUse.input == found;
    const ConsoleFiles& console = ConsoleFilesOfRun();
    if (output.isInput || inUse.mtf == found || console.unknownFile || console.Holds(found))
        return false;
    if (inUse.written == nullptr) return true;
    output.writtenFor = inUse.written->WrittenFor(found);
    return !output.writtenFor.has_value();
}

// At most three slots in four are taken, so that a search meets an empty one soon.
WrittenOutputs::WrittenOutputs(std::size_t expected) : slots_(expected + expected / 3 + 1) {}

void WrittenOutputs::Add(const FileIdentity& identity, std::uint32_t writtenFor) {
    std::uint32_t volume = VolumeNumber(identity.volume);
    if (volume == 0) {
        volumes_.push_back(identity.volume);
        volume = static_cast<std::uint32_t>(volumes_.size());
    }
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    Slot& slot = slots_[SlotOf(identity.file, volume)];
    if (slot.volume != 0) return; // kept already: the first input keeps it
    slot = {identity.file, volume, writtenFor};
    ++count_;
}

std::optional<std::uint32_t> WrittenOutputs::WrittenFor(const FileIdentity& identity) const {
    const std::uint32_t volume = VolumeNumber(identity.volume);
    if (volume == 0) return std::nullopt;
    const Slot& slot = slots_[SlotOf(identity.file, volume)];
    if (slot.volume == 0) return std::nullopt;
    return slot.writtenFor;
}

// Open addressing: the slot that the identity's hash names, else the next ones in turn.
// File numbers of one folder often follow each other; the multiplication and the fold
// spread them over the table.
std::size_t WrittenOutputs::SlotOf(std::uint64_t file, std::uint32_t volume) const {
    std::uint64_t hash = (file ^ (std::uint64_t{volume} << 56)) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 29;
    std::size_t slot = static_cast<std::size_t>(hash % slots_.size());
    while (slots_[slot].volume != 0 &&
           (slots_[slot].file != file || slots_[slot].volume != volume))
        slot = slot + 1 == slots_.size() ? 0 : slot + 1;
    return slot;
}

std::uint32_t WrittenOutputs::VolumeNumber(std::uint64_t volume) const {
    for (std::size_t i = 0; i < volumes_.size(); ++i)
        if (volumes_[i] == volume) return static_cast<std::uint32_t>(i + 1);
    return 0;
}

void WrittenOutputs::Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.volume != 0) slots_[SlotOf(slot.file, slot.volume)] = slot;
}

bool ConsoleFiles::Holds(const FileIdentity& identity) const {
    for (const std::optional<FileIdentity>& file : files)
        if (file == identity) return true;
    return false;
}

std::string NewFileBeside(const std::string& path, unsigned long long tag) {
    const std::size_t nameStart = DirectoryPart(path).size();
    std::size_t nameEnd = path.size();
    if (nameEnd - nameStart > 200) {
        nameEnd = nameStart + 200;
        // Not inside a UTF-8 character: its continuation bytes are 10xxxxxx.
        while (nameEnd > nameStart && (static_cast<unsigned char>(path[nameEnd]) & 0xC0) == 0x80)
            --nameEnd;
    }
    return path.substr(0, nameStart) + "." + path.substr(nameStart, nameEnd - nameStart) + "." +
           std::to_string(tag) + ".new";
}
