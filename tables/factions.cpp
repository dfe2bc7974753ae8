#include <cstdint>
#include <span>

#include "tables/code_tables.h"

namespace {

struct FactionRow {
    int byte;         // 1, 2 or 3, in the order the bytes are stored
    std::uint8_t bit; // 0x01 to 0x80
    const char* name; // its trailing blank is the only separator
};

// clang-format off
// Bits 0x40 and 0x80 of byte 3 name no faction; "Marian" alone has no trailing blank.
constexpr FactionRow kInnerSphereFactions[] = {
    {1, 0x01, "Davion "},
    {1, 0x02, "Steiner "},
    {1, 0x04, "Draconis "},
    {1, 0x08, "FRR "},
    {1, 0x10, "Liao "},
    {1, 0x20, "Marik "},
    {1, 0x40, "St.Ives "},
    {1, 0x80, "Canopus "},
    {2, 0x01, "Outworlds "},
    {2, 0x02, "Taurian "},
    {2, 0x04, "Periphery "},
    {2, 0x08, "Bandit "},
    {2, 0x10, "Comstar "},
    {2, 0x20, "Merc "},
    {2, 0x40, "Blake "},
    {2, 0x80, "Dragoons "},
    {3, 0x01, "User1 "},
    {3, 0x02, "User2 "},
    {3, 0x04, "Chaos "},
    {3, 0x08, "OldLeague "},
    {3, 0x10, "NewLeague "},
    {3, 0x20, "Marian"},
};

// Every bit names a faction.
constexpr FactionRow kClanFactions[] = {
    {1, 0x01, "Spirit "},
    {1, 0x02, "Burrock "},
    {1, 0x04, "Cobra "},
    {1, 0x08, "Coyote "},
    {1, 0x10, "Shark "},
    {1, 0x20, "Mandrill "},
    {1, 0x40, "Bear "},
    {1, 0x80, "Scorpion "},
    {2, 0x01, "Horses "},
    {2, 0x02, "Hellion "},
    {2, 0x04, "Falcon "},
    {2, 0x08, "Mongoose "},
    {2, 0x10, "Cat "},
    {2, 0x20, "WolfExile "},
    {2, 0x40, "Fox "},
    {2, 0x80, "Jaguar "},
    {3, 0x01, "Raven "},
    {3, 0x02, "Adder "},
    {3, 0x04, "Viper "},
    {3, 0x08, "Widowmaker "},
    {3, 0x10, "Wolf "},
    {3, 0x20, "Wolverine "},
    {3, 0x40, "User1 "},
    {3, 0x80, "User2 "},
};
// clang-format on

// The names of the set bits, appended in the rows' order (byte 1 to 3, low bit to high).
std::string FactionNames(std::span<const FactionRow> rows, std::uint8_t byte1, std::uint8_t byte2,
                         std::uint8_t byte3) {
    const std::uint8_t bytes[] = {byte1, byte2, byte3};
    std::string text;
    for (const FactionRow& row : rows) {
        if ((bytes[row.byte - 1] & row.bit) != 0) text += row.name;
    }
    return text;
}

} // namespace

std::string ClanFactions(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3) {
    return FactionNames(kClanFactions, byte1, byte2, byte3);
}

std::string InnerSphereFactions(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3) {
    return FactionNames(kInnerSphereFactions, byte1, byte2, byte3);
}
