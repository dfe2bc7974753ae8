// The wildcard search over the directories of several filespecs at once.
// Filespecs and names are in the open form (platform/paths.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SearchEntry {
    std::string name; // within its directory, without any directory part (open form)
    // In a search of several filespecs, the number of the one that it matches (0 for
    // the first); 0 in a search of one. 32 bits are plenty: the system's limit on the
    // size of a command line allows far fewer arguments.
    std::uint32_t fileSpecNumber = 0;
    bool isDirectory = false;
};

// Why the directory of the filespec numbered `fileSpecNumber` could not be listed, or
// not to its end (the entries listed before the failure are kept). A directory that
// does not exist is no failure: it holds nothing. A directory part too long for the
// system is one (`nameTooLong`: ENAMETOOLONG; on Windows a path beyond its limit, where
// a name too long for its folder is only missing), which the batch counts as missing
// for the pieces of a split filespec. The reason is the system's text for the failure
// (strerror's; on Windows FormatMessageW's, in the open form).
struct ListError {
    std::uint32_t fileSpecNumber;
    std::string reason;
    bool nameTooLong = false;
};

// What a search of several filespecs found, in one list for all of them, so that a
// batch of a shell's many names costs one entry per file and no more.
struct SearchResults {
    // For each filespec in turn, in the filespecs' order, the entries of its directory
    // whose names match its last component. "." and ".." may be among them. Within a
    // filespec, in the order the platform's search gives them (POSIX: by name, since
    // readdir's order is arbitrary).
    std::vector<SearchEntry> entries;
    // At most one for each filespec, and only for those that have one, in the
    // filespecs' order.
    std::vector<ListError> listErrors;
};

SearchResults FindMatchesOfEach(std::span<const char* const> fileSpecs);

// Whether `fileSpec`, taken as a path, names a folder (following links).
bool NamesFolder(const std::string& fileSpec);
