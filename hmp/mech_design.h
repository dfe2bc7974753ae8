// The record that one HMP file is decoded into: everything that the trace shows and
// the writers need, so that any output can be written from it alone.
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
// count in bits 16-23, split bits in bits 17-31. Which of them count depends on the
// item (tables/equipment_lists.h).
using SlotCode = std::uint32_t;

constexpr SlotCode kItemCodeBits = 0xFFFF;
constexpr SlotCode kRearFlag = 0x10000;       // the slot holds a rear-facing weapon
constexpr SlotCode kAmmoCountBits = 0xFF0000; // rounds of ammunition, the rear flag included
constexpr SlotCode kSplitBits = 0xFFFE0000;   // any of them: the part of a split weapon
constexpr SlotCode kSplitBit = 0x20000;       // the one that a design usually sets
constexpr SlotCode AmmoCount(unsigned rounds) { return rounds << 16; }

constexpr int kSlotsPerLocation = 12;
constexpr int kMaxWeapons = 256;    // rows the design keeps; a file may claim more
constexpr int kMaxTextLength = 255; // bytes kept of a name or the BF2 string

struct WeaponEntry {
    std::uint16_t count;
    std::uint16_t typeCode;
    std::uint16_t locationCode;
    std::uint16_t ammo;
    std::uint16_t extra; // the entry's fifth number, whose meaning is not known
    // The entry's text up to its first zero byte, of which the design keeps at most 255
    // bytes (the trace shows it whole).
    char text[kMaxTextLength + 1];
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
    SlotCode criticalSlots[LocationCount][kSlotsPerLocation]; // by Location
    // The weapon types, weapon locations and slot codes that the trace showed without a
    // name (as UnknownWeaponType or UnknownWeaponLoc), every weapon entry counted.
    std::uint32_t unnamedCodes;
};

// Index of the rear-armor entries in MechDesign::rearArmor.
enum RearArmor { RearLeftTorso, RearRightTorso, RearCenterTorso };

// The one rule on the tech base that every name follows: the Inner Sphere's names for
// the Inner Sphere, the Clans' for every other value (Mixed included).
constexpr bool IsInnerSphere(std::uint16_t techBase) { return techBase == TechInnerSphere; }
