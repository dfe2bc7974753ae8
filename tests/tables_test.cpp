// Tests of the code tables: equipment, location and faction names.
//
// Every expected text below was worked out by hand from the naming rules and the lists of
// names: an item code is the low 16 bits with bit 16 (the rear flag) cleared, bits 17-31
// select a split name, bits 16-23 are the count of counted ammunition, and an unknown code
// shows the whole value without bit 16 in lower-case hex. None was copied from the output.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hmp/mech_design.h"
#include "tables/code_tables.h"
#include "tables/equipment_lists.h"

namespace {

constexpr std::uint16_t kInnerSphere = TechInnerSphere;
constexpr std::uint16_t kClan = TechClan;
constexpr std::uint16_t kMixed = TechMixed;


struct EquipmentCase {
    std::uint32_t code;
    std::uint16_t techBase;
    const char* expected;
};

// The rules: flag bits against the five kinds, the choice of list and the fallback.
TEST(CodeTables, EquipmentNameAppliesTheFlagBitsByKind) {
    const EquipmentCase cases[] = {
        // Plain items ignore every flag bit.
        {0x00000000, kInnerSphere, "-Empty-"},
        {0x00000000, kClan, "-Empty-"},
        {0x00010000, kInnerSphere, "-Empty-"},
        {0x80000000, kInnerSphere, "-Empty-"},
        {0xFFFF0000, kClan, "-Empty-"},
        {0x00000005, kInnerSphere, "Hip"},
        {0x00030009, kClan, "Heat Sink"},
        // A weapon that has no split name: bit 16 adds " (R)", split bits do nothing.
        {0x00000033, kInnerSphere, "ISERLargeLaser"},
        {0x00010033, kInnerSphere, "ISERLargeLaser (R)"},
        {0x00030033, kInnerSphere, "ISERLargeLaser (R)"},
        {0x00020033, kInnerSphere, "ISERLargeLaser"},
        {0x80000038, kInnerSphere, "ISMediumLaser"},
        // Item code 65 is a split weapon in the Inner Sphere list only.
        {0x00000041, kInnerSphere, "ISAC20"},
        {0x00020041, kInnerSphere, "ISAC20 (Split)"},
        {0x00030041, kInnerSphere, "ISAC20 (Split) (R)"},
        {0x00010041, kInnerSphere, "ISAC20 (R)"},
        {0x80000041, kInnerSphere, "ISAC20 (Split)"},
        {0x80010041, kInnerSphere, "ISAC20 (Split) (R)"},
        {0x00020041, kClan, "CLGaussRifle"},
        {0x00030041, kClan, "CLGaussRifle (R)"},
        // Other split weapons: any of bits 17-31 selects the split name.
        {0x00040071, kInnerSphere, "ISArrowIVSystem (Split)"},
        {0x00020045, kClan, "CLLBXAC20 (Split)"},
        {0x00010045, kClan, "CLLBXAC20 (R)"},
        // Counted ammunition (Clan 496 = 0x1f0): bits 16-23 are the count, rear bit
        // included, bits 24-31 are ignored, and 0 is still shown.
        {0x001801F0, kClan, "CLLRM5 Ammo (24)"},
        {0x001901F0, kClan, "CLLRM5 Ammo (25)"},
        {0x00FF01F0, kClan, "CLLRM5 Ammo (255)"},
        {0xAB0301F0, kClan, "CLLRM5 Ammo (3)"},
        {0x000701CE, kClan, "CLAC2 Ammo (7)"},
        {0x000001DF, kInnerSphere, "ISMG Ammo (0)"},
        {0x000101DF, kInnerSphere, "ISMG Ammo (1)"},
        // A weapons-list type code has no high bits, yet counted ammunition shows " (0)".
        {0x000001F0, kClan, "CLLRM5 Ammo (0)"},
        // Ammunition without a count ignores every flag bit.
        {0x001801F0, kInnerSphere, "ISLRM5 Ammo"},
        {0x001801DB, kClan, "CLLRM5 Ammo"},
        {0x000101CE, kInnerSphere, "ISAC2 Ammo"},
        {0xFFFE01CE, kInnerSphere, "ISAC2 Ammo"},
        // Tech base 0 picks the Inner Sphere list, every other value the Clan list.
        {0x0000000A, kInnerSphere, "ISDouble Heat Sink"},
        {0x0000000A, kClan, "CLDouble Heat Sink"},
        {0x0000000A, kMixed, "CLDouble Heat Sink"},
        {0x0000000A, 0xFFFF, "CLDouble Heat Sink"},
        {0x00000016, kInnerSphere, "Triple Strength Myomer"},
        {0x00000016, kMixed, "UnknownWeaponType(0x16)"},
        // Codes that no list holds, or only the other one: the code without bit 16.
        {0x00000013, kInnerSphere, "UnknownWeaponType(0x13)"},
        {0x00000013, kClan, "UnknownWeaponType(0x13)"},
        {0x00000036, kInnerSphere, "UnknownWeaponType(0x36)"},
        {0x00030036, kInnerSphere, "UnknownWeaponType(0x20036)"},
        {0x00000019, kClan, "UnknownWeaponType(0x19)"},
        {0x00010016, kClan, "UnknownWeaponType(0x16)"},
        {0x0001001A, kInnerSphere, "UnknownWeaponType(0x1a)"},
        {0x0003001A, kInnerSphere, "UnknownWeaponType(0x2001a)"},
        {0x0003001A, kClan, "UnknownWeaponType(0x2001a)"},
        {0x00000032, kClan, "UnknownWeaponType(0x32)"},
        {0x0000FFFF, kClan, "UnknownWeaponType(0xffff)"},
        {0xFFFFFFFF, kInnerSphere, "UnknownWeaponType(0xfffeffff)"},
    };
    for (const EquipmentCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << c.code << ", tech base "
                                          << std::dec << c.techBase);
        EXPECT_EQ(EquipmentName(c.code, c.techBase), c.expected);
    }
}

// Names that differ between the lists, look alike, or stand under two codes.
TEST(CodeTables, EquipmentNameSpotChecks) {
    const EquipmentCase cases[] = {
        {20, kInnerSphere, "Endo-Steel"},
        {20, kClan, "Endo Steel"},
        {21, kInnerSphere, "Ferro-Fibrous"},
        {21, kClan, "Ferro-Fibrous"},
        {18, kInnerSphere, "ISTargeting Computer"},
        {18, kClan, "CLTargeting Computer"},
        {24, kClan, "CLArtemisIV"},
        {25, kInnerSphere, "ISCASE"},
        // One code, two different items.
        {52, kInnerSphere, "ISERPPC"},
        {52, kClan, "CLERMediumLaser"},
        {66, kInnerSphere, "ISAntiMissileSystem"},
        {64, kClan, "CLAntiMissileSystem"},
        // Machine guns.
        {79, kInnerSphere, "ISMachine Gun"},
        {70, kClan, "CLMG"},
        {173, kClan, "CLLightMG"},
        {174, kClan, "CLHeavyMG"},
        {470, kClan, "CLMG Ammo (0)"},
        {573, kClan, "CLLightMG Ammo (0)"},
        // Narc.
        {102, kInnerSphere, "ISImprovedNarc"},
        {121, kInnerSphere, "ISNarcBeacon"},
        {502, kInnerSphere, "ISiNarc Pods"},
        {521, kInnerSphere, "ISNarc Pods"},
        {489, kClan, "CLNarc Pods"},
        // One-shot launchers, and the rear flag behind "(OS)".
        {123, kInnerSphere, "ISLRM5 (OS)"},
        {0x1007B, kInnerSphere, "ISLRM5 (OS) (R)"},
        {132, kInnerSphere, "ISStreakSRM6 (OS)"},
        {145, kInnerSphere, "ISMRM40 (OS)"},
        {101, kClan, "CLStreakSRM6 (OS)"},
        // Flamers.
        {53, kInnerSphere, "ISFlamer"},
        {133, kInnerSphere, "ISFlamer (Vehicle)"},
        {533, kInnerSphere, "ISFlamer Ammo"},
        {55, kClan, "CLFlamer"},
        {502, kClan, "CLFlamer (Vehicle) Ammo"},
        {533, kClan, "CLFlamer Ammo (0)"},
        // Clan names that stand under two codes.
        {79, kClan, "CLSRM2"},
        {103, kClan, "CLSRM2"},
        {102, kClan, "CLFlamer (Vehicle)"},
        {133, kClan, "CLFlamer (Vehicle)"},
        {92, kClan, "CLLRM5 (OS)"},
        {123, kClan, "CLLRM5 (OS)"},
        {96, kClan, "CLSRM2 (OS)"},
        {127, kClan, "CLSRM2 (OS)"},
        {106, kClan, "CLLRTorpedo5"},
        {146, kClan, "CLLRTorpedo5"},
        {112, kClan, "CLSRTorpedo6"},
        {152, kClan, "CLSRTorpedo6"},
        {0x1801DB, kClan, "CLLRM5 Ammo"},      // 475
        {0x1801F0, kClan, "CLLRM5 Ammo (24)"}, // 496
        {478, kClan, "CLLRM20 Ammo"},
        {499, kClan, "CLLRM20 Ammo (0)"},
        {479, kClan, "CLSRM2 Ammo"},
        {503, kClan, "CLSRM2 Ammo (0)"},
        {506, kClan, "CLLRTorpedo5 Ammo"},
        {546, kClan, "CLLRTorpedo5 Ammo (0)"},
        {512, kClan, "CLSRTorpedo6 Ammo"},
        {552, kClan, "CLSRTorpedo6 Ammo (0)"},
        // Probes, ECM, gauss and the ends of the lists.
        {115, kInnerSphere, "ISBeagleActiveProbe"},
        {87, kClan, "CLActiveProbe"},
        {175, kClan, "CLLightActiveProbe"},
        {120, kInnerSphere, "ISGuardianECM"},
        {88, kClan, "CLECMSuite"},
        {0x20123, kInnerSphere, "ISHeavyGaussRifle (Split)"},
        {691, kInnerSphere, "ISHeavyGauss Ammo"},
        {471, kInnerSphere, "ISGauss Ammo"},
        {465, kClan, "CLGauss Ammo"},
        {466, kInnerSphere, "ISAMS Ammo"},
        {464, kClan, "CLAMS Ammo"},
        {299, kInnerSphere, "ISRocketLauncher20"},
        {255, kClan, "CLATM12"},
        {655, kClan, "CLATM12 Ammo"},
    };
    for (const EquipmentCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << ", tech base " << c.techBase);
        EXPECT_EQ(EquipmentName(c.code, c.techBase), c.expected);
    }
}

// Both lists number their ammunition from this code on, and nothing else.
constexpr std::uint16_t kFirstAmmunitionCode = 462;

struct KindCounts {
    int plain, weapons, splitWeapons, ammunition, countedAmmunition;
};

// Ammunition is told by its code, since most of it is named as plainly as the
// structural items are.
KindCounts CountKinds(std::span<const EquipmentRow> rows) {
    KindCounts counts{};
    for (const EquipmentRow& row : rows) {
        if (row.code >= kFirstAmmunitionCode) {
            ++counts.ammunition;
            if (row.kind == ItemCountedAmmo) ++counts.countedAmmunition;
            continue;
        }
        switch (row.kind) {
        case ItemPlain:
            ++counts.plain;
            break;
        case ItemSplitWeapon:
            ++counts.splitWeapons;
            [[fallthrough]];
        case ItemWeapon:
            ++counts.weapons;
            break;
        case ItemCountedAmmo:
            ADD_FAILURE() << "counted ammunition below the ammunition codes: " << row.code;
            break;
        }
    }
    return counts;
}

std::vector<std::uint16_t> Codes(std::span<const EquipmentRow> rows) {
    std::vector<std::uint16_t> codes;
    for (const EquipmentRow& row : rows) codes.push_back(row.code);
    return codes;
}

struct ListCase {
    const char* list;
    std::span<const EquipmentRow> rows;
    const char* prefix; // of every weapon and ammunition name
    std::size_t size;
    KindCounts counts;
};

// The figures that the lists were given with: weapons include the split weapons and
// ammunition includes the counted ammunition.
const ListCase kListCases[] = {
    {"Inner Sphere", kInnerSphereList, "IS", 153, {25, 82, 7, 46, 1}},
    {"Clan", kClanList, "CL", 163, {23, 86, 5, 54, 18}},
};

TEST(EquipmentListsTest, EachListHoldsTheCodesOfEachKind) {
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(c.rows.size(), c.size);
        const KindCounts counts = CountKinds(c.rows);
        EXPECT_EQ(counts.plain, c.counts.plain);
        EXPECT_EQ(counts.weapons, c.counts.weapons);
        EXPECT_EQ(counts.splitWeapons, c.counts.splitWeapons);
        EXPECT_EQ(counts.ammunition, c.counts.ammunition);
        EXPECT_EQ(counts.countedAmmunition, c.counts.countedAmmunition);
    }
}

TEST(EquipmentListsTest, ListsShareAndOwnTheGivenNumbersOfCodes) {
    const std::vector<std::uint16_t> innerSphere = Codes(kInnerSphereList);
    const std::vector<std::uint16_t> clan = Codes(kClanList);
    std::vector<std::uint16_t> both, innerSphereOnly, clanOnly;
    std::set_intersection(innerSphere.begin(), innerSphere.end(), clan.begin(), clan.end(),
                          std::back_inserter(both));
    std::set_difference(innerSphere.begin(), innerSphere.end(), clan.begin(), clan.end(),
                        std::back_inserter(innerSphereOnly));
    std::set_difference(clan.begin(), clan.end(), innerSphere.begin(), innerSphere.end(),
                        std::back_inserter(clanOnly));
    EXPECT_EQ(both.size(), 111u);
    EXPECT_EQ(innerSphereOnly.size(), 42u);
    EXPECT_EQ(clanOnly.size(), 52u);
}

// Per row: a split name exactly for split weapons, and it is the name plus " (Split)";
// weapon and ammunition names carry the list's prefix; codes 19 and 26-50 are unused.
TEST(EquipmentListsTest, RowsAreWellFormed) {
    for (const ListCase& c : kListCases) {
        for (const EquipmentRow& row : c.rows) {
            SCOPED_TRACE(::testing::Message() << c.list << " code " << row.code);
            ASSERT_NE(row.name, nullptr);
            if (row.kind == ItemSplitWeapon) {
                ASSERT_NE(row.splitName, nullptr);
                EXPECT_EQ(std::string(row.splitName), std::string(row.name) + " (Split)");
            } else {
                EXPECT_EQ(row.splitName, nullptr);
            }
            if (row.kind != ItemPlain || row.code >= kFirstAmmunitionCode) {
                EXPECT_EQ(std::string(row.name).substr(0, 2), c.prefix);
            }
            EXPECT_NE(row.code, 19);
            EXPECT_FALSE(row.code >= 26 && row.code <= 50);
        }
    }
}

struct LocationCase {
    std::uint16_t code;
    const char* expected;
};

TEST(CodeTables, LocationNameNamesTheFourteenMounts) {
    const LocationCase cases[] = {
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
        // The tech base changes nothing.
        // No rear arms, nothing at 0 or above 16, and no bits are masked off.
        {0, "UnknownWeaponLoc(0x0)"},
        {9, "UnknownWeaponLoc(0x9)"},
        {12, "UnknownWeaponLoc(0xc)"},
        {17, "UnknownWeaponLoc(0x11)"},
        {24, "UnknownWeaponLoc(0x18)"},
        {0x0101, "UnknownWeaponLoc(0x101)"},
        {0x8002, "UnknownWeaponLoc(0x8002)"},
        {65535, "UnknownWeaponLoc(0xffff)"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code);
        EXPECT_EQ(LocationName(c.code), c.expected);
    }
}

struct FactionCase {
    std::uint8_t byte1, byte2, byte3;
    const char* expected;
};

TEST(CodeTables, InnerSphereFactionsAppendsTheNamesOfTheSetBits) {
    const FactionCase cases[] = {
        {0x00, 0x00, 0x00, ""},
        {0x01, 0x00, 0x00, "Davion "},
        {0x48, 0x00, 0x00, "FRR St.Ives "},
        {0x00, 0x20, 0x00, "Merc "},
        {0x80, 0x01, 0x01, "Canopus Outworlds User1 "},
        {0x00, 0x00, 0x18, "OldLeague NewLeague "},
        {0x00, 0x00, 0x20, "Marian"},
        {0x00, 0x00, 0x21, "User1 Marian"},
        // Bits 0x40 and 0x80 of byte 3 name nothing.
        {0x00, 0x00, 0xC0, ""},
        {0x00, 0x00, 0xE0, "Marian"},
        {0xFF, 0xFF, 0xFF,
         "Davion Steiner Draconis FRR Liao Marik St.Ives Canopus Outworlds Taurian "
         "Periphery Bandit Comstar Merc Blake Dragoons User1 User2 Chaos OldLeague "
         "NewLeague Marian"},
    };
    for (const FactionCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "bytes " << std::hex << int{c.byte1} << " " << int{c.byte2} << " "
                     << int{c.byte3});
        EXPECT_EQ(InnerSphereFactions(c.byte1, c.byte2, c.byte3), c.expected);
    }
}

TEST(CodeTables, ClanFactionsAppendsTheNamesOfTheSetBits) {
    const FactionCase cases[] = {
        {0x00, 0x00, 0x00, ""},
        {0x01, 0x00, 0x00, "Spirit "},
        {0x00, 0x20, 0x00, "WolfExile "},
        {0x00, 0x00, 0x30, "Wolf Wolverine "},
        {0x80, 0x01, 0x01, "Scorpion Horses Raven "},
        {0x00, 0x00, 0x21, "Raven Wolverine "},
        {0x00, 0x00, 0xC0, "User1 User2 "},
        {0xFF, 0xFF, 0xFF,
         "Spirit Burrock Cobra Coyote Shark Mandrill Bear Scorpion Horses Hellion Falcon "
         "Mongoose Cat WolfExile Fox Jaguar Raven Adder Viper Widowmaker Wolf Wolverine "
         "User1 User2 "},
    };
    for (const FactionCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "bytes " << std::hex << int{c.byte1} << " " << int{c.byte2} << " "
                     << int{c.byte3});
        EXPECT_EQ(ClanFactions(c.byte1, c.byte2, c.byte3), c.expected);
    }
}

// One row per bit position of a faction set, from the two lists of faction names: the
// byte that holds the bit (1 to 3, as stored), the bit, and the name that this bit alone
// gives, trailing blank included ("" where the position names nothing).
struct FactionBitCase {
    int byte;
    std::uint8_t bit;
    const char* expected;
};

// Gives `table` each case's bit alone, in its byte, and expects the case's name.
void ExpectEachBitNames(std::string (*table)(std::uint8_t, std::uint8_t, std::uint8_t),
                        std::span<const FactionBitCase> cases) {
    for (const FactionBitCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "byte " << c.byte << ", bit 0x" << std::hex << int{c.bit});
        std::uint8_t bytes[3] = {0, 0, 0};
        bytes[c.byte - 1] = c.bit;
        EXPECT_EQ(table(bytes[0], bytes[1], bytes[2]), c.expected);
    }
}

TEST(CodeTables, EveryInnerSphereBitNamesItsOwnFaction) {
    // clang-format off
    const FactionBitCase cases[] = {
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
        {3, 0x20, "Marian"}, // the one name without a trailing blank
        {3, 0x40, ""},       // no name
        {3, 0x80, ""},       // no name
    };
    // clang-format on
    ExpectEachBitNames(InnerSphereFactions, cases);
}

TEST(CodeTables, EveryClanBitNamesItsOwnFaction) {
    // clang-format off
    const FactionBitCase cases[] = {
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
    ExpectEachBitNames(ClanFactions, cases);
}

} // namespace
