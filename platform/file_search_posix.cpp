// The search for platforms without FindFirstFileW: list the directory part of each
// filespec, once for all the filespecs of that directory, and keep the names that
// match the last component.
#include "platform/file_search.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <numeric>
#include <string_view>
#include <sys/stat.h>

#include "platform/paths.h"

namespace {

// ASCII letters are compared without regard to case, as on the program's own platform.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' matches any run of characters, '?' exactly one, anything else itself, letters in
// either case.
bool WildcardMatch(const char* pattern, const char* name) {
    const char* starPattern = nullptr; // just behind the last '*' seen
    const char* starName = nullptr;    // where that '*' began to match
    while (*name != '\0') {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern != '\0' && (*pattern == '?' || FoldCase(*pattern) == FoldCase(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            pattern = starPattern; // let the last '*' swallow one more character
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

bool HasWildcards(const char* pattern) { return std::strpbrk(pattern, "*?") != nullptr; }

// Byte order of two names with their letters folded, below, at or above zero as for
// strcmp: a pattern without wildcards matches exactly the names that compare equal to it.
int FoldedCompare(const char* a, const char* b) {
    while (*a != '\0' && FoldCase(*a) == FoldCase(*b)) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(FoldCase(*a)) - static_cast<unsigned char>(FoldCase(*b));
}

bool Wanted(const char* name, const char* pattern) {
    if (name[0] == '.' && pattern[0] != '.') return false; // hidden names need an explicit dot
    return WildcardMatch(pattern, name);
}

// The listing tells most entries' type; only where it does not, or the entry is a
// link (which counts as what it points to), is a stat needed.
bool IsDirectory(const dirent& entry, const std::string& directory) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat info;
    const std::string path = directory + entry.d_name;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode); // follows links
}

// The filespecs of one directory, by their numbers, split by how they are found in its
// listing.
struct DirectorySearch {
    std::string directory;                // its DirectoryPart; empty for "."
    std::span<const std::uint32_t> exact; // without wildcards, in FoldedCompare order of pattern
    std::span<const std::uint32_t> wild;  // with wildcards
};

// A directory that is not there holds nothing: that is no failure to list it.
bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Lists `search.directory` once and adds, for each of its filespecs, the entries that
// match the last component.
void ListDirectory(const DirectorySearch& search, std::span<const char* const> fileSpecs,
                   SearchResults& results) {
    const std::size_t patternStart = search.directory.size();
    const auto pattern = [&](std::uint32_t index) { return fileSpecs[index] + patternStart; };
    const auto failAll = [&](int error) {
        for (std::span<const std::uint32_t> numbers : {search.exact, search.wild})
            for (std::uint32_t index : numbers)
                results.listErrors.push_back({index, std::strerror(error), error == ENAMETOOLONG});
    };

    DIR* dir = opendir(search.directory.empty() ? "." : search.directory.c_str());
    if (dir == nullptr) {
        if (!IsMissing(errno)) failAll(errno);
        return;
    }
    for (;;) {
        errno = 0; // readdir leaves it alone at the end of the directory
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) failAll(errno);
            break;
        }
        const char* name = entry->d_name;
        int isDirectory = -1; // learnt for the first match only
        const auto take = [&](std::uint32_t index) {
            if (isDirectory < 0) isDirectory = IsDirectory(*entry, search.directory);
            results.entries.push_back({name, index, isDirectory == 1});
        };
        // The filespecs without wildcards that match this name are the run of `exact`
        // that compares equal to it, found by halves: no pass over them per entry.
        const auto below = [&](std::uint32_t index, const char* text) {
            return FoldedCompare(pattern(index), text) < 0;
        };
        auto at = std::lower_bound(search.exact.begin(), search.exact.end(), name, below);
        for (; at != search.exact.end() && FoldedCompare(pattern(*at), name) == 0; ++at)
            take(*at);
        for (std::uint32_t index : search.wild)
            if (Wanted(name, pattern(index))) take(index);
    }
    closedir(dir);
}

} // namespace

// Each directory that the filespecs name is listed once.
SearchResults FindMatchesOfEach(std::span<const char* const> fileSpecs) {
    const auto directoryOf = [&](std::uint32_t index) { return DirectoryPart(fileSpecs[index]); };
    const auto patternOf = [&](std::uint32_t index) {
        return fileSpecs[index] + directoryOf(index).size();
    };
    const auto isWild = [&](std::uint32_t index) { return HasWildcards(patternOf(index)); };

    // The numbers of the filespecs grouped by directory; in each group those without
    // wildcards first, in FoldedCompare order. One whose last component is empty names no
    // entry: there is nothing to look for.
    std::vector<std::uint32_t> order(fileSpecs.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::erase_if(order, [&](std::uint32_t index) { return *patternOf(index) == '\0'; });
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (directoryOf(a) != directoryOf(b)) return directoryOf(a) < directoryOf(b);
        if (isWild(a) != isWild(b)) return isWild(b);
        return isWild(a) ? a < b : FoldedCompare(patternOf(a), patternOf(b)) < 0;
    });

    SearchResults results;
    // Most often a filespec without wildcards finds one file.
    results.entries.reserve(static_cast<std::size_t>(std::count_if(
        order.begin(), order.end(), [&](std::uint32_t index) { return !isWild(index); })));
    const std::span<const std::uint32_t> numbers = order;
    for (std::size_t begin = 0; begin < order.size();) {
        const std::string_view directory = directoryOf(order[begin]);
        std::size_t end = begin;
        while (end < order.size() && directoryOf(order[end]) == directory) ++end;
        std::size_t wildStart = begin;
        while (wildStart < end && !isWild(order[wildStart])) ++wildStart;
        const DirectorySearch search = {std::string(directory),
                                        numbers.subspan(begin, wildStart - begin),
                                        numbers.subspan(wildStart, end - wildStart)};
        ListDirectory(search, fileSpecs, results);
        begin = end;
    }
    // readdir's order is arbitrary; give the batch a stable one, filespec by filespec.
    std::sort(results.entries.begin(), results.entries.end(),
              [](const SearchEntry& a, const SearchEntry& b) {
                  return a.fileSpecNumber != b.fileSpecNumber ? a.fileSpecNumber < b.fileSpecNumber
                                                              : a.name < b.name;
              });
    // Each directory gave its reason to its filespecs without wildcards first.
    std::sort(
        results.listErrors.begin(), results.listErrors.end(),
        [](const ListError& a, const ListError& b) { return a.fileSpecNumber < b.fileSpecNumber; });
    return results;
}

bool NamesFolder(const std::string& fileSpec) {
    struct stat info;
    return stat(fileSpec.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
