// Lays out the bytes of an HMP file from field values, so that a test, an example
// design, a benchmark or a fuzz seed states its file in a few lines. Every field has
// a plain default; change only what the case is about.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hmp/mech_design.h"

namespace hmp_builder {

void PutU8(std::string& out, std::uint8_t value);
void PutU16(std::string& out, std::uint16_t value);
void PutU32(std::string& out, std::uint32_t value);
// A 16-bit length followed by the text's bytes.
void PutCountedText(std::string& out, const std::string& text);

struct Weapon {
    std::uint16_t count = 1;
    std::uint16_t typeCode = 0;
    std::uint16_t locationCode = 1;
    std::uint16_t ammo = 0;
    std::uint16_t extra = 0; // the entry's fifth number
    std::string text;
    std::optional<std::uint16_t> textLength; // stored length; default: text.size()
};

// A weapon entry with no fifth number and its text's own length.
Weapon MakeWeapon(std::uint16_t count, std::uint16_t typeCode, std::uint16_t locationCode,
                  std::uint16_t ammo, const std::string& text);

// Twelve slot codes per location, the locations in the order of the file.
using Slots = std::array<std::array<SlotCode, kSlotsPerLocation>, LocationCount>;

struct Design {
    std::string version = "V4.00"; // written as its first 5 bytes, zero-padded
    std::uint8_t designType = DesignStandard;
    std::array<std::uint8_t, 3> clanFactionFlags{};
    std::array<std::uint8_t, 3> isFactionFlags{};
    std::uint16_t tonnage = 50;
    std::string mechName = "Test";
    std::optional<std::uint16_t> mechNameLength; // stored length; default: the size
    std::string modelName = "TST-1";
    std::optional<std::uint16_t> modelNameLength;
    std::uint16_t era = 3050;
    std::uint16_t rulesLevel = 2;
    std::int32_t cost = 1000000;
    // Five two-character values and a one-character value, written as given.
    std::array<std::string, 6> bf2Values = {"00", "00", "00", "00", "00", "0"};
    std::string bf2String;
    std::optional<std::uint16_t> bf2Length; // stored length; default: size + 16
    std::uint16_t techBase = TechInnerSphere;
    std::uint16_t config = ConfigBiped;
    std::uint16_t structureType = StructureStandard;
    std::uint16_t engineRating = 200;
    std::uint16_t engineType = EngineFusion;
    std::uint16_t walkMP = 4;
    std::uint16_t jumpMP = 0;
    std::uint16_t heatSinkCount = 10;
    std::uint16_t heatSinkType = HeatSinkSingle;
    std::uint16_t armorType = ArmorStandard;
    std::array<std::uint16_t, LocationCount> armor{}; // front armor, in file order
    std::array<std::uint16_t, 3> rearArmor{};         // LT, RT, CT
    std::uint16_t myomerType = MyomerStandard;
    std::vector<Weapon> weapons;
    std::optional<std::uint16_t> weaponCount; // stored count; default: weapons.size()
    Slots slots{};
    std::string fluffHeader = std::string(9, '\0'); // the bytes before the fluff text
    std::string fluff;
    std::uint8_t unusedByte = 0; // written into every byte that the reader does not use
};

std::string BuildHmp(const Design& design);

// The design whose bytes these are, as far as the builder's fields can say it: every
// length and count as the file stores it, the texts and entries they cover, the fluff
// header (up to 9 bytes) and fluff text behind the slot codes. The bytes that the reader
// does not use all take the value of the first of them (offset 6), so BuildHmp gives the
// same bytes back but for those. Empty when the file ends before its last slot code.
std::optional<Design> ParseHmp(std::string_view bytes);

// The design of a file that may end too soon, as far as its bytes go: a text or weapon
// list that the file cuts short keeps what it holds (its length or count then that of
// what it holds), and every field whose bytes are missing is zero or empty. BuildHmp
// lays it out whole. For a file that ParseHmp decodes, the same design.
Design SalvageHmp(std::string_view bytes);

// A design of its own for `name` (its mech name and a fluff text that names it), so that
// each file's trace and outputs tell it apart.
std::string DesignNamed(const std::string& name);

// The slots of an ordinary biped: actuators, cockpit, engine and gyro in place, the
// rest empty. Quads use the leg actuators on all four limbs.

Slots BipedSlots();
Slots QuadSlots();

} // namespace hmp_builder
