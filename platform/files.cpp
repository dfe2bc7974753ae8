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

namespace {

// Open addressing: the slot that the file number's hash names, else the next ones in
// turn, up to the file's own slot or an empty one. The numbers of one folder's files
// often follow each other; the multiplication and the fold spread them over the table.
template <typename Slots> auto& SlotOf(Slots& slots, std::uint64_t file) {
    std::uint64_t hash = file * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 29;
    std::size_t slot = static_cast<std::size_t>(hash % slots.size());
    const auto low = static_cast<std::uint32_t>(file);
    const auto high = static_cast<std::uint32_t>(file >> 32);
    while (slots[slot].entry != 0 && (slots[slot].fileLow != low || slots[slot].fileHigh != high))
        slot = slot + 1 == slots.size() ? 0 : slot + 1;
    return slots[slot];
}

// At most three slots in four are taken, so that a search meets an empty one soon.
std::size_t SlotsFor(std::size_t outputs) { return outputs + outputs / 3 + 1; }

} // namespace

void WrittenOutputs::Add(const FileIdentity& identity, std::uint32_t writtenFor) {
    Volume* volume = Find(identity.volume);
    if (volume == nullptr) {
        // The first volume gets the table made for the whole batch; another is rare.
        volume = &volumes_.emplace_back();
        volume->volume = identity.volume;
        volume->slots.resize(SlotsFor(volumes_.size() == 1 ? expected_ : 0));
    }
    if (4 * (volume->count + 1) > 3 * volume->slots.size()) {
        const std::vector<Slot> old = std::exchange(volume->slots, {});
        volume->slots.resize(2 * old.size());
        for (const Slot& slot : old)
            if (slot.entry != 0)
                SlotOf(volume->slots, slot.fileLow | std::uint64_t{slot.fileHigh} << 32) = slot;
    }
    Slot& slot = SlotOf(volume->slots, identity.file);
    if (slot.entry != 0) return; // kept already: the first input keeps it
    slot = {static_cast<std::uint32_t>(identity.file),
            static_cast<std::uint32_t>(identity.file >> 32), writtenFor + 1};
    ++volume->count;
}

std::optional<std::uint32_t> WrittenOutputs::WrittenFor(const FileIdentity& identity) const {
    const Volume* volume = Find(identity.volume);
    if (volume == nullptr) return std::nullopt;
    const Slot& slot = SlotOf(volume->slots, identity.file);
    if (slot.entry == 0) return std::nullopt;
    return slot.entry - 1;
}

const WrittenOutputs::Volume* WrittenOutputs::Find(std::uint64_t volume) const {
    for (const Volume& kept : volumes_)
        if (kept.volume == volume) return &kept;
    return nullptr;
}

WrittenOutputs::Volume* WrittenOutputs::Find(std::uint64_t volume) {
    return const_cast<Volume*>(std::as_const(*this).Find(volume));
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
