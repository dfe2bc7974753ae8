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

// The character after which a path's directory part ends.
char PathSeparator();

// The directory part of `path`: everything up to and including its last
// PathSeparator(); empty when it has none (the current directory). A view of `path`.
std::string_view DirectoryPart(std::string_view path);

// Where the last `count` characters of `name` begin, in bytes; 0 when it has no more
// than `count`. A character is a byte off Windows and a whole Unicode character on
// Windows, so that a name never loses half of one.
std::size_t LastCharactersStart(std::string_view name, std::size_t count);

// `path` as the console shows it. Off Windows the bytes as they are; on Windows the
// text in the ANSI code page, with '?' for a character that the code page lacks. For
// display only: never open a file by it.
std::string DisplayForm(const std::string& path);
