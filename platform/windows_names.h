// The rules of Windows names: the open form of a UTF-16 name and back, and the names
// that would open something other than the file of the directory that they spell.
// Every system call of the Windows sources takes its name through these, so that a
// name is never guessed at or best-fitted. All but the last, which asks the folder,
// need no system call.
#pragma once

#include <string>

// The open form of a UTF-16 name: its UTF-8 form, a surrogate pair as its one
// character and a surrogate without its partner (which a Windows name may hold) as its
// own three bytes, so that the name still opens.
std::string OpenFormOf(const wchar_t* wide);

// The UTF-16 name of an open form into `wide`. False for bytes that no name has as its
// open form (never guessed at: a guess could name another file): a byte that is no
// character, an overlong form, a character beyond U+10FFFF, and the two halves of a
// surrogate pair written one by one, since the pair's open form is its one character.
bool WideOf(const std::string& text, std::wstring& wide);

// `text` in UTF-16 for the console, '?' for each byte that is no character.
std::wstring WideForDisplay(const std::string& text);

// `wide` with each surrogate pair (one character beyond the Basic Multilingual Plane)
// replaced by the one unit `substitute`; a surrogate without its partner stays.
std::wstring OneUnitPerCharacter(const std::wstring& wide, wchar_t substitute);

// The last component of `path` as the checks below read it: what follows its last
// backslash, '/' or colon. Any colon, not only a drive's (where DirectoryPart ends), so
// that no colon in a name can hide a device name or a trailing dot from them.
std::wstring LastComponent(const std::wstring& path);

// A reserved device name opens the device in every directory, whatever its extension
// and with trailing blanks: AUX.HMP is the serial port, NUL.MTF the null device.
bool IsReservedDevice(const std::wstring& component);

// Windows drops trailing dots and blanks from a path's last component, so a listed
// name that ends in one ("x.HMP.") would open another file ("x.HMP").
bool EndsInDotOrBlank(const std::wstring& component);

// The UTF-16 path of a file that may be opened: false for bytes that name no file, a
// reserved device, and a last component that Windows would open under another name.
bool OpenablePath(const std::string& path, std::wstring& wide);

// Short 8.3 names: every file of a Windows folder may also be opened by its short name
// (VERY~NDM.MTF for "Very long notes.MTF"), and a batch's output name may happen to be
// the short name of another file of its folder. Whether `path` (in the open form,
// platform/paths.h) leads to an existing file only through that file's short name: the
// file's own name is another than the last component of `path`. Writing to `path`
// would then write over that other file. A name that leads to no file yet, or to a
// file of that very name in any letter case, is no such name; so is one whose folder
// cannot be asked (the open then decides).
bool ReachesAnotherFileByShortName(const std::string& path);
