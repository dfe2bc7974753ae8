/*
 * Names are treated as plain bytes and only '/' divides them, so lengths come from simple
 * arithmetic, and only error text and a suggested filespec are rewritten.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>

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

std::string ErrorForm(const std::string& path) { return EscapedForErrors(path, true); }

std::string LikelyMeantFileSpec(const std::string& fileSpec) {
    std::string meant = fileSpec;
    // Done before the "~/" test, so that `~\a.HMP` gets its home folder spelt out too.
    std::replace(meant.begin(), meant.end(), '\\', '/');
    const char* home = std::getenv("HOME");
    if (meant.starts_with("~/") && home != nullptr && *home != '\0') {
        std::string folder = home;
        if (!folder.ends_with('/')) folder += '/';
        meant.replace(0, 2, folder);
    }
    // With HOME unset or empty, "~/a.HMP" is still unchanged here and so gives no suggestion.
    return meant == fileSpec ? std::string() : meant;
}
