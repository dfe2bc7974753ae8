#include "platform/paths.h"

char PathSeparator() { return '/'; }

std::size_t LastCharactersStart(std::string_view name, std::size_t count) {
    return name.size() <= count ? 0 : name.size() - count;
}

std::string DisplayForm(const std::string& path) { return path; }
