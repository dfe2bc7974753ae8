// The file search for platforms without the Windows search: list the directory named by
// everything up to the last '/', and keep the names that match the last component.
#include "platform/file_search.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' matches any run of characters, '?' exactly one, anything else itself, with
// ASCII letters compared without regard to case, as on the program's own platform.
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

// The listing tells most entries' type; only where it does not, or the entry is a
// link (which counts as what it points to), is a stat needed.
bool IsDirectory(const dirent& entry, const std::string& directory) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat info;
    const std::string path = directory + entry.d_name;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode); // follows links
}

bool Wanted(const char* name, const std::string& pattern) {
    if (name[0] == '.' && pattern[0] != '.') return false; // hidden names need an explicit dot
    return WildcardMatch(pattern.c_str(), name);
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

SearchResult FindMatches(const std::string& fileSpec) {
    SearchResult result;
    std::vector<SearchEntry>& matches = result.entries;
    const std::size_t slash = fileSpec.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : fileSpec.substr(0, slash + 1);
    const std::string pattern = fileSpec.substr(directory.size());
    if (pattern.empty()) return result;

    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        // A directory that is not there simply has no matches.
        if (errno != ENOENT && errno != ENOTDIR) result.listError = std::strerror(errno);
        return result;
    }
    while (true) {
        errno = 0; // readdir ends a listing and fails alike, with null: only errno differs
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) result.listError = std::strerror(errno);
            break;
        }
        if (Wanted(entry->d_name, pattern))
            matches.push_back({entry->d_name, IsDirectory(*entry, directory)});
    }
    closedir(dir);
    // readdir's order is arbitrary; give the batch a stable one.
    std::sort(matches.begin(), matches.end(),
              [](const SearchEntry& a, const SearchEntry& b) { return a.name < b.name; });
    return result;
}

// O_NONBLOCK keeps the open itself from waiting for the other end of a FIFO; on a
// regular file it changes nothing.
std::FILE* OpenInput(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info;
    std::FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

std::FILE* OpenOutput(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0666);
    if (fd < 0) return nullptr;
    // Only the open may not wait: a write into a FIFO whose reader is slow must wait
    // for it, not fail as soon as the pipe is full.
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) close(fd);
    return file;
}

char PathSeparator() { return '/'; }

std::size_t LastCharactersStart(const std::string& name, std::size_t count) {
    return name.size() <= count ? 0 : name.size() - count;
}

std::string DisplayForm(const std::string& path) { return path; }

bool IsSameFile(std::FILE* file, const std::string& path) {
    struct stat named;
    if (stat(path.c_str(), &named) != 0) // a name that leads to no file cannot be the input
        return errno != ENOENT && errno != ENOTDIR && errno != ELOOP && errno != ENAMETOOLONG;
    struct stat open;
    return fstat(fileno(file), &open) != 0 ||
           (open.st_dev == named.st_dev && open.st_ino == named.st_ino);
}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

std::vector<SearchResult> FindMatchesOfEach(const std::vector<std::string>& fileSpecs) {
    std::vector<SearchResult> results;
    results.reserve(fileSpecs.size());
    for (const std::string& fileSpec : fileSpecs) results.push_back(FindMatches(fileSpec));
    return results;
}

// The lowest free number is the one an open takes, so each of 0, 1 and 2 that is
// closed gets /dev/null in turn, every lower one being open by then.
void OpenClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null < 0 || null == fd) continue; // without /dev/null nothing can be done
        dup2(null, fd);
        close(null);
    }
}
