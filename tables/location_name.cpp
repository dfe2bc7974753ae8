#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "tables/code_tables.h"

namespace {

struct LocationRow {
    std::uint16_t code;
    const char* name;
};

// Front mounts 1-8 in the file's location order; a rear mount is its front code plus 8.
// The arms have no rear mount, so 9 and 12 are missing.
// clang-format off
constexpr LocationRow kLocations[] = {
    {1, "Left Arm"},
    {2, "Left Torso"},
    {3, "Left Leg"},
    {4, "Right Arm"},
    {5, "Right Torso"},
    {6, "Right Leg"},
    {7, "Head"},
    {8, "Center Torso"},
    {10, "Left Torso (R)"},
    {11, "Left Leg (R)"},
    {13, "Right Torso (R)"},
    {14, "Right Leg (R)"},
    {15, "Head (R)"},
    {16, "Center Torso (R)"},
};
// clang-format on

constexpr bool IsStrictlyAscending() {
    for (std::size_t i = 1; i < std::size(kLocations); ++i) {
        if (kLocations[i - 1].code >= kLocations[i].code) return false;
    }
    return true;
}
static_assert(IsStrictlyAscending(), "LocationName searches the rows by halves");

} // namespace

std::string LocationName(std::uint16_t code) {
    const auto row = std::lower_bound(
        std::begin(kLocations), std::end(kLocations), code,
        [](const LocationRow& entry, std::uint16_t wanted) { return entry.code < wanted; });
    if (row != std::end(kLocations) && row->code == code) return row->name;
    char text[32];
    std::snprintf(text, sizeof text, "UnknownWeaponLoc(0x%x)", static_cast<unsigned>(code));
    return text;
}
