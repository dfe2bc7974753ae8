// Runs the fuzz target once over every input it is given, without libFuzzer: each
// argument is a file, or a directory whose files are taken in name order. The coverage
// build uses it to measure what the fuzz seeds and the fuzzer's corpus reach.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const fs::path& argument, std::error_code& error) {
    if (!fs::is_directory(argument, error)) {
        if (!fs::is_regular_file(argument, error) && !error)
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        return {argument};
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const std::vector<fs::path> files = InputsOf(argv[i], error);
        if (error) {
            std::fprintf(stderr, "replay_inputs: %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
        for (const fs::path& file : files) Replay(file);
        std::printf("%zu inputs from %s\n", files.size(), argv[i]);
    }
    return 0;
}
