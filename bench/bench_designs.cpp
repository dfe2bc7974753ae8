#include "bench/bench_designs.h"

#include <cstdio>
#include <string>

#include "tests/support/test_files.h"

namespace bench {

namespace {

using hmp_builder::Design;
constexpr auto W = hmp_builder::MakeWeapon;

constexpr SlotCode kRear = 0x10000;     // a rear-facing weapon
constexpr SlotCode kSplitBit = 0x20000; // the part of a split weapon in its second location
constexpr SlotCode Count(unsigned rounds) { return rounds << 16; }

// Sentences with full stops and CR LF pairs, as a designer types them.
const char* const kSentences[] = {
    "Built on a proven chassis, it was meant to hold a line rather than take one. ",
    "Its missiles open a fight at long range, and the lasers finish it.\r\n",
    "Crews praise the cockpit, which stays cool even when every weapon fires. ",
    "The armor was thickened after the first field trials.\r\n",
    "Quartermasters dislike it: the ammunition feeds jam in the cold. ",
    "A few companies still field it on the periphery, where spare parts are rare.\r\n",
};

std::string Fluff(int index) {
    std::string fluff;
    for (int i = 0; i < 6; ++i) fluff += kSentences[(index + i) % 6];
    return fluff + "\r\n";
}

std::string Numbered(const char* prefix, int index) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", prefix, index);
    return text;
}

// A 65-ton Inner Sphere fire-support biped: missiles, lasers, double heat sinks.
Design InnerSphereBiped(int index) {
    Design d;
    d.version = "V5.00";
    d.designType = DesignCustom;
    d.isFactionFlags = {0x23, 0x20, 0x00};
    d.tonnage = 65;
    d.mechName = Numbered("Warden ", index);
    d.modelName = "WDN-3A";
    d.era = 3058;
    d.cost = 6125000 + index;
    d.bf2Values = {"14", "4\x97", "3\x97", "2\x97", "06", "3"};
    d.bf2String = "LRM";
    d.engineRating = 260;
    d.walkMP = 4;
    d.jumpMP = 4;
    d.heatSinkCount = 12;
    d.heatSinkType = HeatSinkDouble;
    d.structureType = StructureEndoSteel;
    d.armorType = ArmorFerroFibrous;
    d.armor = {20, 24, 26, 20, 24, 26, 9, 31};
    d.rearArmor = {7, 7, 10};
    d.weapons = {
        W(1, 98, 2, 16, "LRM 15"),       W(1, 105, 5, 15, "SRM 6"),
        W(2, 56, 1, 0, "Medium Laser"),  W(1, 56, 4, 0, "Medium Laser"),
        W(1, 57, 16, 0, "Small Laser"),  W(1, 25, 2, 0, "CASE"),
        W(1, 498, 2, 16, "LRM 15 Ammo"), W(1, 505, 5, 15, "SRM 6 Ammo"),
    };
    d.slots = hmp_builder::BipedSlots();
    d.slots[LeftArm] = {1, 2, 3, 4, 56, 56, 10, 10, 10, 20, 20, 21};
    d.slots[RightArm] = {1, 2, 3, 4, 56, 10, 10, 10, 20, 20, 21, 21};
    d.slots[LeftTorso] = {98, 98, 98, 498, 498, 25, 11, 11, 21, 21, 20, 20};
    d.slots[RightTorso] = {105, 105, 505, 25, 11, 11, 10, 10, 10, 21, 21, 20};
    d.slots[CenterTorso] = {15, 15, 15, 16, 16, 16, 16, 15, 15, 15, 57 | kRear, 20};
    d.slots[Head] = {12, 13, 14, 21, 13, 12, 0, 0, 0, 0, 0, 0};
    d.slots[LeftLeg] = {5, 6, 7, 8, 21, 20, 0, 0, 0, 0, 0, 0};
    d.slots[RightLeg] = {5, 6, 7, 8, 21, 20, 0, 0, 0, 0, 0, 0};
    return d;
}

// A 55-ton Clan omnimech: an XL engine, lasers, a streak launcher and a machine gun.
Design ClanOmnimech(int index) {
    Design d;
    d.version = "V5.00";
    d.clanFactionFlags = {0x50, 0x04, 0x10};
    d.tonnage = 55;
    d.mechName = Numbered("Kestrel ", index);
    d.modelName = "Prime";
    d.era = 3052;
    d.cost = 11480000 + index;
    d.bf2Values = {"23", "5\x97", "4\x97", "2\x97", "09", "\x97"};
    d.techBase = TechClan;
    d.config = ConfigBipedOmnimech;
    d.structureType = StructureEndoSteel;
    d.engineRating = 330;
    d.engineType = EngineXl;
    d.walkMP = 6;
    d.heatSinkCount = 13;
    d.heatSinkType = HeatSinkDouble;
    d.armorType = ArmorFerroFibrous;
    d.armor = {18, 20, 24, 18, 20, 24, 9, 26};
    d.rearArmor = {6, 6, 8};
    d.weapons = {
        W(1, 51, 4, 0, "ER Large Laser"),      W(2, 52, 1, 0, "ER Medium Laser"),
        W(1, 84, 2, 15, "Streak SRM 6"),       W(1, 70, 8, 100, "Machine Gun"),
        W(1, 52, 16, 0, "ER Medium Laser"),    W(1, 61, 5, 0, "Medium Pulse Laser"),
        W(1, 484, 2, 15, "Streak SRM 6 Ammo"),
    };
    d.slots = hmp_builder::BipedSlots();
    d.slots[LeftArm] = {1, 2, 3, 4, 52, 52, 10, 10, 20, 20, 21, 21};
    d.slots[RightArm] = {1, 2, 3, 4, 51, 10, 10, 20, 21, 21, 0, 0};
    d.slots[LeftTorso] = {15, 15, 84, 84, 484, 10, 10, 20, 20, 21, 21, 0};
    d.slots[RightTorso] = {15, 15, 61, 10, 10, 10, 10, 20, 20, 21, 21, 0};
    d.slots[CenterTorso] = {15, 15, 15, 16, 16, 16, 16, 15, 15, 15, 70, 470 | Count(100)};
    d.slots[Head] = {12, 13, 14, 52 | kRear, 13, 12, 0, 0, 0, 0, 0, 0};
    d.slots[LeftLeg] = {5, 6, 7, 8, 20, 21, 0, 0, 0, 0, 0, 0};
    d.slots[RightLeg] = {5, 6, 7, 8, 21, 20, 0, 0, 0, 0, 0, 0};
    return d;
}

// An 80-ton Inner Sphere quad with an autocannon split between two torsos.
Design InnerSphereQuad(int index) {
    Design d;
    d.version = "V5.00";
    d.designType = DesignModified;
    d.isFactionFlags = {0x04, 0x10, 0x00};
    d.tonnage = 80;
    d.mechName = Numbered("Bulwark ", index);
    d.modelName = "BLW-2Q";
    d.era = 3039;
    d.rulesLevel = 1;
    d.cost = 7410000 + index;
    d.bf2Values = {"18", "6\x97", "5\x97", "1\x97", "05", "2"};
    d.config = ConfigQuad;
    d.engineRating = 240;
    d.walkMP = 3;
    d.heatSinkCount = 14;
    d.armor = {30, 28, 30, 30, 28, 30, 9, 36};
    d.rearArmor = {8, 8, 12};
    d.weapons = {
        W(1, 65, 5, 10, "AC/20"), W(1, 58, 2, 0, "PPC"),          W(2, 57, 7, 0, "Small Laser"),
        W(2, 53, 3, 0, "Flamer"), W(1, 465, 5, 10, "AC/20 Ammo"),
    };
    d.slots = hmp_builder::QuadSlots();
    d.slots[LeftArm] = {5, 6, 7, 8, 53, 9, 9, 0, 0, 0, 0, 0};
    d.slots[RightArm] = {5, 6, 7, 8, 53, 9, 9, 0, 0, 0, 0, 0};
    d.slots[RightTorso] = {65, 65, 65, 65, 65, 65, 65, 465, 465, 9, 9, 0};
    d.slots[CenterTorso] = {15, 15, 15, 16, 16, 16, 16, 15, 15, 15, 65 | kSplitBit, 65 | kSplitBit};
    d.slots[LeftTorso] = {58, 58, 58, 9, 9, 9, 9, 9, 0, 0, 0, 0};
    d.slots[Head] = {12, 13, 14, 57, 13, 57, 12, 0, 0, 0, 0, 0};
    return d;
}

} // namespace

Design BenchDesign(int index) {
    Design d;
    switch (index % 3) {
    case 0:
        d = InnerSphereBiped(index);
        break;
    case 1:
        d = ClanOmnimech(index);
        break;
    default:
        d = InnerSphereQuad(index);
        break;
    }
    d.fluff = Fluff(index);
    return d;
}

void WriteBenchDesigns(const std::filesystem::path& directory, int count) {
    std::filesystem::create_directories(directory);
    for (int i = 0; i < count; ++i)
        test_files::WriteFile(directory / (Numbered("D", i) + ".HMP"),
                              hmp_builder::BuildHmp(BenchDesign(i)));
}

} // namespace bench
