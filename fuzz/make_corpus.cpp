// Makes a corpus of mutated designs without libFuzzer, for the coverage build: every
// seed goes through the fuzzer's own mutator GENERATIONS times in a row, each
// generation's result written as a file of its own. The mutator's random numbers come
// from fixed seeds, so that one build's corpus is the next build's: the coverage report
// depends on the sources alone, not on an earlier fuzz run.
//
//   make_corpus SEED_DIRECTORY CORPUS_DIRECTORY GENERATIONS
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/test_files.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed);

namespace {

namespace fs = std::filesystem;

// The largest input that the fuzz test lets libFuzzer make (its -max_len).
constexpr std::size_t kMaxSize = 16384;

std::minstd_rand byteRandom(20261225);

} // namespace

// What libFuzzer's byte mutations do for the mutator, in small: change, insert or
// remove one byte, or cut the input short. The mutator falls back on it for inputs that
// it cannot decode, and for one input in eight.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
    const std::size_t at = size == 0 ? 0 : byteRandom() % size;
    switch (byteRandom() % 4) {
    case 0:
        if (size > 0) data[at] = static_cast<std::uint8_t>(byteRandom());
        return size;
    case 1:
        if (size >= maxSize) return size;
        std::copy_backward(data + at, data + size, data + size + 1);
        data[at] = static_cast<std::uint8_t>(byteRandom());
        return size + 1;
    case 2:
        if (size == 0) return size;
        std::copy(data + at + 1, data + size, data + at);
        return size - 1;
    default:
        return at;
    }
}

namespace {

bool WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_corpus SEED_DIRECTORY CORPUS_DIRECTORY GENERATIONS\n");
        return 2;
    }
    const fs::path seedDir = argv[1];
    const fs::path corpusDir = argv[2];
    const unsigned long generations = std::strtoul(argv[3], nullptr, 10);

    std::error_code error;
    std::vector<fs::path> seeds;
    for (const fs::directory_entry& entry : fs::directory_iterator(seedDir, error))
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    if (error || seeds.empty()) {
        std::fprintf(stderr, "make_corpus: no seeds in %s\n", argv[1]);
        return 1;
    }
    std::sort(seeds.begin(), seeds.end()); // the same order, so the same corpus, every time
    fs::create_directories(corpusDir, error);

    unsigned int mutatorSeed = 1;
    std::size_t written = 0;
    for (const fs::path& seed : seeds) {
        const std::string seedBytes = test_files::ReadFile(seed);
        std::vector<std::uint8_t> bytes(seedBytes.begin(), seedBytes.end());
        std::size_t size = std::min(bytes.size(), kMaxSize);
        bytes.resize(kMaxSize);
        for (unsigned long g = 1; g <= generations; ++g) {
            size = LLVMFuzzerCustomMutator(bytes.data(), size, kMaxSize, mutatorSeed++);
            const std::string name = seed.stem().string() + "-" + std::to_string(g);
            if (!WriteBytes(corpusDir / name, bytes, size)) {
                std::fprintf(stderr, "make_corpus: cannot write %s\n", (corpusDir / name).c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%zu mutated inputs in %s\n", written, argv[2]);
    return 0;
}
