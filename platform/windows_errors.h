// What a failure of a Windows call means to the batch, and how it is told: whether
// a failed listing is only a directory that holds nothing, and the system's own words
// for an error.
#pragma once

#include <string>

// Whether a failure of FindFirstFileW or FindNextFileW with `error` (GetLastError's)
// means only that there is nothing (more) to list: the end of the listing, no match,
// a folder that is not there, or a name that cannot be there (a folder part that
// names a file, a character that no name holds). Any other failure (access denied, a
// loop of links, a network or disk error) means that files may be missing from the
// batch.
bool IsNothingToList(unsigned long error);

// Whether such a failure (one that IsNothingToList does not pass over) is a name too
// long for the system: the path beyond its limit (ERROR_FILENAME_EXCED_RANGE), as a
// directory part that is too long makes it. ListError::nameTooLong.
bool IsNameTooLong(unsigned long error);

// `message` without the full stop, blanks and line end that the system's texts end in.
std::wstring TrimmedMessage(std::wstring message);

// The system's text for `error`, trimmed, in the open form (platform/paths.h), so that
// the console shows it as it shows names; "error N" when the system has none.
std::string SystemMessage(unsigned long error);
