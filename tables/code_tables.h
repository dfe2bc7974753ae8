// Fixed translations from the numeric codes of an HMP file to the names that the
// trace and the MTF file show. None of them keeps state or fails.
#pragma once

#include <cstdint>
#include <string>

#include "hmp/mech_design.h"

// The item name of a critical slot's code or of a weapons-list type code (widened
// with zeros), from the Inner Sphere list or the Clan list as the design's tech base
// says (IsInnerSphere).
std::string EquipmentName(SlotCode code, std::uint16_t techBase);

// Whether EquipmentName has a name for `code`, rather than a text that shows the code.
bool IsNamedEquipment(SlotCode code, std::uint16_t techBase);

// The name of a location ("Left Arm"), which its slot list's heading and its weapons'
// mounting locations show.
const char* NameOfLocation(Location location);

// The name of a weapon's mounting location: a location's own for codes 1 to 8 (the
// file's location order), with " (R)" for a rear mount (its front code plus 8).
std::string LocationName(std::uint16_t code);
// Whether LocationName has a name for `code`, rather than a text that shows the code.
bool IsNamedLocation(std::uint16_t code);

// The names of the factions whose bits are set, bytes in the order they are stored.
std::string ClanFactions(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3);
std::string InnerSphereFactions(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3);
