#include "platform/paths.h"

char PathSeparator() { return '/'; }

std::size_t DirectoryPartLength(std::string_view path) {
    const std::size_t separator = path.rfind('/');
    return separator == std::string_view::npos ? 0 : separator + 1;
}

bool IsSafeListedName(std::string_view) { return true; }

std::size_t LastCharactersStart(std::string_view name, std::size_t count) {
    return name.size() <= count ? 0 : name.size() - count;
}

std::string DisplayForm(const std::string& path) { return path; }
