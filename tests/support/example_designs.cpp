#include "tests/support/example_designs.h"

namespace example_designs {

using hmp_builder::Design;

namespace {

constexpr auto W = hmp_builder::MakeWeapon;

} // namespace

// A 65-ton Inner Sphere fire-support biped with missiles, lasers and their ammunition.
Design Warden() {
    Design d;
    d.version = "V5.00";
    d.designType = DesignCustom;
    d.isFactionFlags = {0x23, 0x20, 0x00}; // Davion, Steiner, Marik, Merc
    d.tonnage = 65;
    d.mechName = "Warden";
    d.modelName = "WDN-3A";
    d.era = 3058;
    d.rulesLevel = 2;
    d.cost = 6125000;
    d.bf2Values = {"14", "4\x97", "3\x97", "2\x97", "06", "3"};
    d.bf2String = "LRM";
    d.techBase = TechInnerSphere;
    d.config = ConfigBiped;
    d.engineRating = 260;
    d.engineType = EngineFusion;
    d.walkMP = 4;
    d.jumpMP = 4;
    d.heatSinkCount = 12;
    d.heatSinkType = HeatSinkDouble;
    d.armorType = ArmorFerroFibrous;
    d.armor = {20, 24, 26, 20, 24, 26, 9, 31}; // LA LT LL RA RT RL HD CT
    d.rearArmor = {7, 7, 10};
    d.weapons = {
        W(1, 98, 2, 16, "LRM 15"),      // ISLRM15 in the left torso
        W(1, 105, 5, 15, "SRM 6"),      // ISSRM6 in the right torso
        W(2, 56, 1, 0, "Medium Laser"), // two ISMediumLaser in the left arm
        W(1, 56, 4, 0, "Medium Laser"), // ISMediumLaser in the right arm
        W(1, 57, 16, 0, "Small Laser"), // ISSmallLaser, rear center torso
    };
    d.slots = hmp_builder::BipedSlots();
    d.slots[LeftArm][4] = 56;
    d.slots[LeftArm][5] = 56;
    d.slots[LeftArm][6] = 10;
    d.slots[LeftArm][7] = 10;
    d.slots[LeftArm][8] = 10;
    d.slots[RightArm][4] = 56;
    d.slots[RightArm][5] = 10;
    d.slots[RightArm][6] = 10;
    d.slots[RightArm][7] = 10;
    d.slots[LeftTorso] = {98, 98, 98, 498, 498, 25, 11, 11, 21, 21, 21, 0};
    d.slots[RightTorso] = {105, 105, 505, 25, 11, 11, 10, 10, 10, 21, 21, 0};
    d.slots[CenterTorso][10] = 57 | kRearFlag;
    d.slots[LeftLeg][4] = 21;
    d.slots[RightLeg][4] = 21;
    d.fluff = "The Warden was built to hold a line, not to take one.\r\n"
              "Its long-range missiles open a fight at a distance, and the lasers "
              "in its arms finish what the missiles start. Crews praise the jump jets.\r\n";
    return d;
}

// A 55-ton Clan omnimech in its primary configuration.
Design Kestrel() {
    Design d;
    d.version = "V5.00";
    d.designType = DesignStandard;
    d.clanFactionFlags = {0x50, 0x04, 0x10}; // Shark, Bear, Falcon, Wolf
    d.tonnage = 55;
    d.mechName = "Kestrel";
    d.modelName = "Prime";
    d.era = 3052;
    d.rulesLevel = 2;
    d.cost = 11480000;
    d.bf2Values = {"23", "5\x97", "4\x97", "2\x97", "09", "\x97"};
    d.techBase = TechClan;
    d.config = ConfigBipedOmnimech;
    d.structureType = StructureEndoSteel;
    d.engineRating = 330;
    d.engineType = EngineXl;
    d.walkMP = 6;
    d.jumpMP = 0;
    d.heatSinkCount = 13;
    d.heatSinkType = HeatSinkDouble;
    d.armorType = ArmorFerroFibrous;
    d.armor = {18, 20, 24, 18, 20, 24, 9, 26};
    d.rearArmor = {6, 6, 8};
    d.weapons = {
        W(1, 51, 4, 0, "ER Large Laser"),   // CLERLargeLaser, right arm
        W(2, 52, 1, 0, "ER Medium Laser"),  // two CLERMediumLaser, left arm
        W(1, 84, 2, 15, "Streak SRM 6"),    // CLStreakSRM6, left torso
        W(1, 70, 8, 100, "Machine Gun"),    // CLMG, center torso
        W(1, 52, 16, 0, "ER Medium Laser"), // CLERMediumLaser, rear center torso
    };
    d.slots = hmp_builder::BipedSlots();
    d.slots[RightArm][4] = 51;
    d.slots[LeftArm][4] = 52;
    d.slots[LeftArm][5] = 52;
    d.slots[LeftTorso] = {15, 15, 84, 84, 484, 10, 10, 20, 20, 21, 21, 0};
    d.slots[RightTorso] = {15, 15, 10, 10, 10, 10, 20, 20, 21, 21, 0, 0};
    d.slots[CenterTorso][10] = 70;
    d.slots[CenterTorso][11] = 470 | AmmoCount(100);
    d.slots[Head][3] = 52 | kRearFlag;
    d.slots[LeftLeg][4] = 20;
    d.slots[RightLeg][4] = 21;
    d.fluff = "Fast and quick to refit, the Kestrel serves in the second line of "
              "many Clans. The primary configuration trades range for a heavy "
              "laser and a streak launcher. Its pilots call it the Hawk.\r\n";
    return d;
}

// An 80-ton Inner Sphere quad with an autocannon split between two torsos.
Design Bulwark() {
    Design d;
    d.version = "V5.00";
    d.designType = DesignModified;
    d.isFactionFlags = {0x04, 0x10, 0x00}; // Draconis, Comstar
    d.tonnage = 80;
    d.mechName = "Bulwark";
    d.modelName = "BLW-2Q";
    d.era = 3039;
    d.rulesLevel = 1;
    d.cost = 7410000;
    d.bf2Values = {"18", "6\x97", "5\x97", "1\x97", "05", "2"};
    d.techBase = TechInnerSphere;
    d.config = ConfigQuad;
    d.engineRating = 240;
    d.engineType = EngineFusion;
    d.walkMP = 3;
    d.jumpMP = 0;
    d.heatSinkCount = 14;
    d.heatSinkType = HeatSinkSingle;
    d.armorType = ArmorStandard;
    d.armor = {30, 28, 30, 30, 28, 30, 9, 36};
    d.rearArmor = {8, 8, 12};
    d.weapons = {
        W(1, 65, 5, 10, "AC/20"),      // ISAC20, right torso (split into the center)
        W(1, 58, 2, 0, "PPC"),         // ISPPC, left torso
        W(2, 57, 7, 0, "Small Laser"), // two ISSmallLaser in the head
    };
    d.slots = hmp_builder::QuadSlots();
    d.slots[RightTorso] = {65, 65, 65, 65, 65, 65, 65, 465, 465, 9, 9, 0};
    d.slots[CenterTorso][10] = 65 | kSplitBit;
    d.slots[CenterTorso][11] = 65 | kSplitBit;
    d.slots[LeftTorso] = {58, 58, 58, 9, 9, 9, 0, 0, 0, 0, 0, 0};
    d.slots[Head][3] = 57;
    d.slots[Head][5] = 57;
    d.fluff = "Slow, stubborn and very hard to knock over. The Bulwark guards "
              "passes and bridges.\r\nIts autocannon fills both torsos, so "
              "the crew sits among the shells.\r\n";
    return d;
}

} // namespace example_designs
