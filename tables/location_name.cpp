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

} // namespace

const char* NameOfLocation(Location location) { return kLocationNames[location]; }

std::string LocationName(std::uint16_t code) {
    const int front = code - kFirstFrontCode;
    if (front >= 0 && front < LocationCount) return kLocationNames[front];
    const int rear = front - kRearCodeOffset;
    if (rear >= 0 && rear < LocationCount && HasRearMount(static_cast<Location>(rear)))
        return std::string(kLocationNames[rear]) + " (R)";
    char text[32];
    std::snprintf(text, sizeof text, "UnknownWeaponLoc(0x%x)", static_cast<unsigned>(code));
    return text;
}
