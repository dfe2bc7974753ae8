#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "hmp/mech_design.h"
#include "tables/code_tables.h"
#include "tables/equipment_lists.h"

namespace {

constexpr std::uint32_t kRearFlag = 0x10000;     // bit 16
constexpr std::uint32_t kCountMask = 0xFF0000;   // bits 16-23, the rear flag included
constexpr std::uint32_t kSplitBits = 0xFFFE0000; // bits 17-31

const EquipmentRow *FindRow(std::span<const EquipmentRow> list, std::uint16_t item) {
    const auto row = std::lower_bound(
        list.begin(), list.end(), item,
        [](const EquipmentRow &entry, std::uint16_t code) { return entry.code < code; });
    return row != list.end() && row->code == item ? &*row : nullptr;
}

// The name with a suffix behind it, built in one allocation.
std::string Suffixed(const char *name, const char *suffix) {
    const std::size_t nameLength = std::strlen(name);
    const std::size_t suffixLength = std::strlen(suffix);
    std::string text;
    text.reserve(nameLength + suffixLength);
    text.append(name, nameLength).append(suffix, suffixLength);
    return text;
}

std::string RearName(const char *name, bool rear) {
    return rear ? Suffixed(name, " (R)") : name;
}

} // namespace

std::string EquipmentName(std::uint32_t code) {
    const bool rear = (code & kRearFlag) != 0;
    const std::uint32_t reduced = code & ~kRearFlag;
    const auto item = static_cast<std::uint16_t>(reduced & 0xFFFF);
    const std::span<const EquipmentRow> list = g_techBase == TechInnerSphere
                                                   ? std::span<const EquipmentRow>(kInnerSphereList)
                                                   : std::span<const EquipmentRow>(kClanList);

    char number[32];
    const EquipmentRow *row = FindRow(list, item);
    if (row == nullptr) {
        std::snprintf(number, sizeof number, "UnknownWeaponType(0x%x)",
                      static_cast<unsigned>(reduced));
        return number;
    }
    switch (row->kind) {
    case ItemWeapon:
        return RearName(row->name, rear);
    case ItemSplitWeapon:
        return RearName((code & kSplitBits) != 0 ? row->splitName : row->name, rear);
    case ItemCountedAmmo:
        std::snprintf(number, sizeof number, " (%u)",
                      static_cast<unsigned>((code & kCountMask) >> 16));
        return Suffixed(row->name, number);
    case ItemPlain:
    case ItemAmmo:
        break;
    }
    return row->name;
}
