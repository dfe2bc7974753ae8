// Fixed translations from the numeric codes of an HMP file to the names that the
// trace and the MTF file show. None of them keeps state or fails.
#pragma once

#include <cstdint>
#include <string>

// The item name of a critical slot's code or of a weapons-list type code (widened
// with zeros), from the Inner Sphere list when g_techBase is 0, else the Clan list.
std::string EquipmentName(std::uint32_t code);

// The name of a weapon's mounting location.
std::string LocationName(std::uint16_t code);

// The names of the factions whose bits are set, bytes in the order they are stored.
std::string ClanFactions(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3);
std::string InnerSphereFactions(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3);
