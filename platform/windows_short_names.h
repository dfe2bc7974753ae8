// Short 8.3 names: every file of a Windows folder may also be opened by its short name
// (VERY~NDM.MTF for "Very long notes.MTF"), and a batch's output name may happen to
// be the short name of another file of its folder.
#pragma once

#include <string>

// Whether `path` (in the open form, platform/paths.h) leads to an existing file only
// through that file's short name: the file's own name is another than the last
// component of `path`. Writing to `path` would then write over that other file. A
// name that leads to no file yet, or to a file of that very name in any letter case,
// is no such name; so is one whose folder cannot be asked (the open then decides).
bool ReachesAnotherFileByShortName(const std::string& path);
