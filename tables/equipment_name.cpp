/*
 * Translates an item code to its name through two tables, built at compile time, that map the code
 * to a row of the Inner Sphere or Clan list. Both public functions search through FindRow, so they
 * agree on which codes have a name; EquipmentName then lets the row's kind decide which of the
 * code's other bits reach the text.
 */
#include <array>
#include <cstdio>
#include <cstring>

#include "tables/code_tables.h"
#include "tables/equipment_lists.h"

namespace {

// Every code of both lists lies below this bound (a code beyond it fails the build
// in at()), so a row is found by indexing with the item code, not by a search.
constexpr std::size_t kIndexedCodes = 1024;
// Marks a code without a row; the assertion in IndexByCode keeps it from being a real row number.
constexpr std::uint8_t kNoRow = 0xFF;

using RowIndex = std::array<std::uint8_t, kIndexedCodes>;

template <std::size_t N> constexpr RowIndex IndexByCode(const EquipmentRow (&list)[N]) {
    static_assert(N < kNoRow, "a row number must fit in a byte");
    RowIndex index{};
    index.fill(kNoRow);
    // If two rows share a code, the later one wins.
    for (std::size_t i = 0; i < N; ++i) index.at(list[i].code) = static_cast<std::uint8_t>(i);
    return index;
}
constexpr RowIndex kInnerSphereIndex = IndexByCode(kInnerSphereList);
constexpr RowIndex kClanIndex = IndexByCode(kClanList);

const EquipmentRow* FindRow(bool innerSphere, std::uint16_t item) {
    // A 16-bit item can exceed the table; 1024 is the first that does.
    if (item >= kIndexedCodes) return nullptr;
    const std::uint8_t row = (innerSphere ? kInnerSphereIndex : kClanIndex)[item];
    if (row == kNoRow) return nullptr;
    return innerSphere ? &kInnerSphereList[row] : &kClanList[row];
}

// The name with a suffix behind it, built in one allocation.
std::string Suffixed(const char* name, const char* suffix) {
    const std::size_t nameLength = std::strlen(name);
    const std::size_t suffixLength = std::strlen(suffix);
    std::string text;
    text.reserve(nameLength + suffixLength);
    text.append(name, nameLength).append(suffix, suffixLength);
    return text;
}

std::string RearName(const char* name, bool rear) { return rear ? Suffixed(name, " (R)") : name; }

} // namespace

bool IsNamedEquipment(SlotCode code, std::uint16_t techBase) {
    const auto item = static_cast<std::uint16_t>(code & kItemCodeBits);
    return FindRow(IsInnerSphere(techBase), item) != nullptr;
}

std::string EquipmentName(SlotCode code, std::uint16_t techBase) {
    const bool rear = (code & kRearFlag) != 0;
    const SlotCode reduced = code & ~kRearFlag;
    const auto item = static_cast<std::uint16_t>(reduced & kItemCodeBits);
    char number[32];
    const EquipmentRow* row = FindRow(IsInnerSphere(techBase), item);
    if (row == nullptr) {
        // The number is shown without the rear flag. At most 18 + 2 + 8 + 1 characters and the
        // terminator, 30 in all, fit the buffer.
        std::snprintf(number, sizeof number, "UnknownWeaponType(0x%x)",
                      static_cast<unsigned>(reduced));
        return number;
    }
    switch (row->kind) {
    case ItemWeapon:
        return RearName(row->name, rear);
    case ItemSplitWeapon:
        // One set bit of kSplitBits is enough to select splitName.
        return RearName((code & kSplitBits) != 0 ? row->splitName : row->name, rear);
    // The count is read from bit 16 up: a count of 20 gives " (20)". A rear flag leaves no mark on
    // ammunition or plain items.
    case ItemCountedAmmo:
        std::snprintf(number, sizeof number, " (%u)",
                      static_cast<unsigned>((code & kAmmoCountBits) >> 16));
        return Suffixed(row->name, number);
    case ItemPlain:
        break;
    }
    return row->name;
}
