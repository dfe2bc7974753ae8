#include "platform/paths.h"

char PathSeparator() { return '/'; }

bool EndsDirectoryPart(std::string_view path, std::size_t at) { return path[at] == '/'; }

bool IsSafeListedName(std::string_view) { return true; }

std::size_t LastCharactersStart(std::string_view name, std::size_t count) {
    return name.size() <= count ? 0 : name.size() - count;
}

std::string DisplayForm(const std::string& path) { return path; }
