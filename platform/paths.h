// How the platform spells a path: where its directory part ends, what a character of
// a name is, and how the console shows it.
//
// Every name and path in the platform's interfaces is in its open form: the bytes
// that name the file exactly as its directory holds it. Off Windows that is the bytes
// as they are; on Windows it is the UTF-8 form of the UTF-16 name (a lone surrogate
// kept as its own three bytes), turned back into UTF-16 right before each system call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The character that this platform puts between a directory and a name.
char PathSeparator();

// How many bytes of `path` its directory part takes: up to and including its last '/'
// off Windows; on Windows up to and including its last backslash or '/', or else the
// drive and its colon at the start ("C:" of "C:*.HMP", the current folder of drive C);
// 0 when it has none of them.
std::size_t DirectoryPartLength(std::string_view path);

// The directory part of `path` (the current directory when empty), as a view of it.
// The batch's paths and the output names both cut here, so that the outputs lie in the
// folder that was searched.
inline std::string_view DirectoryPart(std::string_view path) {
    return path.substr(0, DirectoryPartLength(path));
}

// Whether a name that the search listed may be joined to its directory part. A
// Windows name never holds \ / : * ? " < > | or a control character, but a Unix or
// network file system under Windows may list one (a file named ..\victim\REPORT.HMP,
// or C:EVIL.HMP), and joined into a path it would name another file, in another
// folder. Off Windows every listed name is safe: the only bytes that a name cannot
// hold there ('/' and NUL) cannot be listed either.
bool IsSafeListedName(std::string_view name);

// Where the last `count` characters of `name` begin, in bytes; 0 when it has no more
// than `count`. A character is a byte off Windows and a whole Unicode character on
// Windows, so that a name never loses half of one.
std::size_t LastCharactersStart(std::string_view name, std::size_t count);

// `path` (or any text in the open form: a filespec, a message of the system) as the
// console shows it, on standard output and standard error alike. Off Windows the bytes
// as they are; on Windows the text in the ANSI code page, with one '?' for each
// character that the code page lacks (also for one beyond the Basic Multilingual
// Plane, which UTF-16 holds in two units). For display only: never open a file by it.
std::string DisplayForm(const std::string& path);

// `path` (or a filespec) as standard error shows it between its double quotes: its
// DisplayForm, with each control character escaped as C writes it (\n, \t, \r, \x1b),
// so that a name cannot end the line or move the terminal, nor pass for a line of the
// program's own. Off Windows each '"' and backslash, which a name may hold, is escaped
// too (\", \\); on Windows the backslash is the separator and no name holds a '"' (a
// filespec's quote, which the command line left in it, is shown as it is typed).
std::string ErrorForm(const std::string& path);

// `text` escaped as ErrorForm escapes it; `quoteAndBackslash` says whether '"' and a
// backslash are escaped too. The same on every platform.
std::string EscapedForErrors(const std::string& text, bool quoteAndBackslash);

// What a filespec that finds nothing most likely meant, where it holds a slip that this
// platform's command lines make easy; empty when it holds none. Off Windows: a
// backslash for the separator ("designs\*.HMP" for "designs/*.HMP"), and a leading
// "~/" that quotes kept from the shell (the home folder spelt out, from HOME). On
// Windows: a '"' at the end of a folder's name, which a backslash right before the
// closing quote leaves in the argument ("my designs\"" arrives as `my designs"`).
std::string LikelyMeantFileSpec(const std::string& fileSpec);
