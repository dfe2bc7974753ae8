// The file work that any converter of a directory must do, and nothing else: list
// the directory, read each input whole, create its MTF and TXT files and write into
// each as many bytes as the converter did, and write as many console bytes as the
// converter printed for it. It decodes nothing.
//
//   io_floor DIRECTORY SIZES [--replace]
//
// With --replace each output is replaced whole, as the converter replaces it: written
// into a new file beside its name (".NAME.new", created exclusively) and renamed over
// the name once closed. Without it each output is written in place, emptied by its
// open as fopen's "w" empties it. (The renaming over an existing name is POSIX's.)
//
// SIZES holds one line per input, in the order of the names: the name, then the
// bytes of its MTF file, of its TXT file and of its console output, learnt from a
// run of the converter over the same directory (batch_bench writes it).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Sizes {
    std::string name;
    long mtf = 0;
    long txt = 0;
    long console = 0;
};

std::vector<Sizes> ReadSizes(const char* file) {
    std::vector<Sizes> sizes;
    std::FILE* in = std::fopen(file, "r");
    if (in == nullptr) return sizes;
    char name[4096];
    Sizes row;
    while (std::fscanf(in, "%4095s %ld %ld %ld", name, &row.mtf, &row.txt, &row.console) == 4) {
        row.name = name;
        sizes.push_back(row);
    }
    std::fclose(in);
    return sizes;
}

bool IsInput(const std::string& name) {
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".HMP") == 0;
}

// The names in the directory's listing that the converter would take, in its order.
std::vector<std::string> ListInputs(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (IsInput(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes without a newline, so that a text stream stores each one as it is.
char g_filler[1 << 16];

void WriteBytes(std::FILE* out, long count) {
    while (count > 0) {
        const long chunk = std::min<long>(count, sizeof g_filler);
        std::fwrite(g_filler, 1, static_cast<std::size_t>(chunk), out);
        count -= chunk;
    }
}

bool CreateWith(const std::string& path, long count) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    WriteBytes(out, count);
    return std::fclose(out) == 0;
}

bool ReplaceWith(const std::string& path, long count) {
    const std::size_t nameStart = path.rfind('/') + 1; // 0 without a folder
    std::string fresh = path.substr(0, nameStart);
    fresh.append(".").append(path, nameStart).append(".new");
    std::FILE* out = std::fopen(fresh.c_str(), "wx");
    if (out == nullptr) return false;
    WriteBytes(out, count);
    return std::fclose(out) == 0 && std::rename(fresh.c_str(), path.c_str()) == 0;
}

bool ReadWhole(const std::string& path, std::vector<char>& buffer) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
    }
    std::fclose(in);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool replace = argc == 4 && std::string(argv[3]) == "--replace";
    if (argc != 3 && !replace) {
        std::fprintf(stderr, "usage: io_floor DIRECTORY SIZES [--replace]\n");
        return 2;
    }
    bool (*const write)(const std::string&, long) = replace ? ReplaceWith : CreateWith;
    std::fill(std::begin(g_filler), std::end(g_filler), 'x');
    const std::filesystem::path directory = argv[1];
    const std::vector<Sizes> sizes = ReadSizes(argv[2]);
    const std::vector<std::string> names = ListInputs(directory);
    if (names.size() != sizes.size()) {
        std::fprintf(stderr, "io_floor: %zu inputs but %zu sizes\n", names.size(), sizes.size());
        return 1;
    }

    std::vector<char> input(1 << 16);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != sizes[i].name) {
            std::fprintf(stderr, "io_floor: no sizes for %s\n", names[i].c_str());
            return 1;
        }
        const std::string path = (directory / names[i]).string();
        const std::string stem = path.substr(0, path.size() - 4);
        if (!ReadWhole(path, input) || !write(stem + ".MTF", sizes[i].mtf) ||
            !write(stem + ".TXT", sizes[i].txt)) {
            std::fprintf(stderr, "io_floor: cannot convert %s\n", path.c_str());
            return 1;
        }
        WriteBytes(stdout, sizes[i].console);
    }
    return 0;
}
