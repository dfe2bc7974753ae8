// What every platform's search shares: one filespec is searched as a list of one, so
// that the two searches cannot differ.
#include "platform/file_search.h"

#include <utility>

SearchResult FindMatches(const std::string& fileSpec) {
    const char* const only[] = {fileSpec.c_str()};
    SearchResults found = FindMatchesOfEach(only);
    SearchResult result;
    result.entries = std::move(found.entries);
    if (!found.listErrors.empty()) result.listError = std::move(found.listErrors.front().reason);
    return result;
}
