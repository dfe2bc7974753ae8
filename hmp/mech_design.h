// The record that one HMP file is decoded into, and the values that outlive it.
#pragma once

#include <cstdint>

// Enumerated fields are stored as the raw 16-bit (or 8-bit) values of the file;
// these name the values that have a meaning. Any other value is kept unchanged.
enum DesignType : std::uint8_t { DesignStandard = 1, DesignModified = 2, DesignCustom = 3 };
enum TechBase : std::uint16_t { TechInnerSphere = 0, TechClan = 1, TechMixed = 2 };
enum MechConfig : std::uint16_t {
    ConfigBiped = 0,
    ConfigQuad = 1,
    ConfigLam = 2,
    ConfigArmless = 3,
    ConfigBipedOmnimech = 10,
    ConfigQuadOmnimech = 11
};
enum StructureType : std::uint16_t {
    StructureStandard = 0,
    StructureEndoSteel = 1,
    StructureComposite = 2,
    StructureReinforced = 3,
    StructureUtilityMech = 4
};
enum EngineType : std::uint16_t {
    EngineFusion = 0,
    EngineXl = 1,
    EngineXxl = 2,
    EngineCompact = 3,
    EngineIce = 4
};
enum HeatSinkType : std::uint16_t {
    HeatSinkSingle = 0,
    HeatSinkDouble = 1,
    HeatSinkCompactOrLaser = 2
};
enum ArmorType : std::uint16_t {
    ArmorStandard = 0,
    ArmorFerroFibrous = 1,
    ArmorStealth = 2,
    ArmorReactive = 3,
    ArmorLaserReflec = 4,
    ArmorHardened = 5,
    ArmorLightFf = 6,
    ArmorHeavyFf = 7,
    ArmorPatchwork = 8
};
enum MyomerType : std::uint16_t { MyomerStandard = 0, MyomerTripleStrength = 1, MyomerMasc = 2 };

// The eight locations in the order in which an HMP file lists them (armor groups,
// critical-slot blocks). Weapon location codes 1 to 8 are these plus one.
enum Location {
    LeftArm,
    LeftTorso,
    LeftLeg,
    RightArm,
    RightTorso,
    RightLeg,
    Head,
    CenterTorso,
    LocationCount
};

// A critical slot's code: item code in bits 0-15, rear flag in bit 16, ammunition
// count in bits 16-23, split bits in bits 17-31.
using SlotCode = std::uint32_t;

constexpr int kSlotsPerLocation = 12;
constexpr int kMaxWeapons = 256;    // rows the design keeps; a file may claim more
constexpr int kMaxTextLength = 255; // bytes kept of a name or the BF2 string

struct WeaponEntry {
    std::uint16_t count;
    std::uint16_t typeCode;
    std::uint16_t locationCode;
    std::uint16_t ammo;
};

struct MechDesign {
    char version[6];
    std::uint8_t designType; // DesignType
    std::uint8_t clanFactionFlags[3];
    std::uint8_t isFactionFlags[3];
    std::uint16_t tonnage;
    char mechName[kMaxTextLength + 1];
    char modelName[kMaxTextLength + 1];
    std::uint16_t era;
    std::uint16_t rulesLevel;
    std::int32_t cost;
    char bf2Values[6][3]; // five two-character values, then one of one character
    char bf2String[kMaxTextLength + 1];
    std::uint16_t techBase;      // TechBase
    std::uint16_t config;        // MechConfig
    std::uint16_t structureType; // StructureType
    std::uint16_t engineRating;
    std::uint16_t engineType; // EngineType
    std::uint16_t walkMP;
    std::uint16_t jumpMP;
    std::uint16_t heatSinkCount;
    std::uint16_t heatSinkType;         // HeatSinkType
    std::uint16_t armorType;            // ArmorType
    std::uint16_t armor[LocationCount]; // front armor, in file location order
    std::uint16_t rearArmor[3];         // Left Torso, Right Torso, Center Torso
    std::uint16_t myomerType;           // MyomerType
    std::uint16_t weaponCount;          // as stored; only the first kMaxWeapons rows are kept
    WeaponEntry weapons[kMaxWeapons];
    // Twelve slots per location, the blocks in the order LA, LL, RA, RL, RT, LT, HD, CT
    // (not the file's order). Address them through SlotsOf().
    SlotCode criticalSlots[LocationCount * kSlotsPerLocation];
};

// Index of the rear-armor entries in MechDesign::rearArmor.
enum RearArmor { RearLeftTorso, RearRightTorso, RearCenterTorso };

// Where each location's block of twelve starts in MechDesign::criticalSlots.
constexpr int kSlotBlockOf[LocationCount] = {
    /* LeftArm */ 0,     /* LeftTorso */ 60, /* LeftLeg */ 12, /* RightArm */ 24,
    /* RightTorso */ 48, /* RightLeg */ 36,  /* Head */ 72,    /* CenterTorso */ 84,
};

inline SlotCode* SlotsOf(MechDesign& design, Location location) {
    return design.criticalSlots + kSlotBlockOf[location];
}
inline const SlotCode* SlotsOf(const MechDesign& design, Location location) {
    return design.criticalSlots + kSlotBlockOf[location];
}

// The tech base of the design being converted: set by ReadDesign as soon as it has
// read it, and read by the equipment names, the trace and the MTF writer.
extern std::uint16_t g_techBase;
