// What the Windows test programs share: UTF-8 literals as the program's strings and
// paths, the code page that their shown forms assume, and a design whose outputs are
// told apart by their first lines.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <windows.h>

#include "tests/support/hmp_builder.h"

namespace windows_fixture {

// The ANSI code page of a western Windows, and of Wine's prefix here: it holds é and €
// but not Ā, Ω, 日, 本 or U+FF3C.
inline const bool kAnsi1252 = GetACP() == 1252;

inline std::string U8(std::u8string_view text) { return {text.begin(), text.end()}; }
inline std::filesystem::path U8Path(std::u8string_view text) {
    return std::filesystem::path(std::u8string(text));
}

// A design of mech `mechName` whose fluff text is "Hello", a full stop, "World" and a
// CR LF pair that ends the file: its TXT file and the echo hold the two lines Hello and
// World.
inline std::string HelloWorldDesign(const std::string& mechName) {
    hmp_builder::Design design;
    design.mechName = mechName;
    design.fluff = "Hello.World\r\n";
    return hmp_builder::BuildHmp(design);
}

// An MTF file begins with its version line and then the mech's name.
inline std::string MtfStartOf(const std::string& mechName) {
    return "Version:1.0\r\n" + mechName + "\r\n";
}

} // namespace windows_fixture
