#include <cstdio>

#include "tables/code_tables.h"

namespace {

// In the file's location order.
constexpr const char* kLocationNames[LocationCount] = {
    "Left Arm",    "Left Torso", "Left Leg", "Right Arm",
    "Right Torso", "Right Leg",  "Head",     "Center Torso",
};

constexpr std::uint16_t kFirstFrontCode = 1; // Left Arm
constexpr std::uint16_t kRearCodeOffset = 8; // a rear mount's code is its front code plus 8

// The arms have no rear mount, so codes 9 and 12 name nothing.
constexpr bool HasRearMount(Location location) {
    return location != LeftArm && location != RightArm;
}

// The name of the location that `code` mounts on, with `rear` for a rear mount;
// nullptr for a code that names none.
const char* MountName(std::uint16_t code, bool& rear) {
    const int front = code - kFirstFrontCode;
    rear = false;
    if (front >= 0 && front < LocationCount) return kLocationNames[front];
    const int back = front - kRearCodeOffset;
    if (back < 0 || back >= LocationCount || !HasRearMount(static_cast<Location>(back)))
        return nullptr;
    rear = true;
    return kLocationNames[back];
}

} // namespace

const char* NameOfLocation(Location location) { return kLocationNames[location]; }

bool IsNamedLocation(std::uint16_t code) {
    bool rear;
    return MountName(code, rear) != nullptr;
}

std::string LocationName(std::uint16_t code) {
    bool rear;
    if (const char* name = MountName(code, rear)) return rear ? std::string(name) + " (R)" : name;
    char text[32];
    std::snprintf(text, sizeof text, "UnknownWeaponLoc(0x%x)", static_cast<unsigned>(code));
    return text;
}
