// The MTF file: a fixed sequence of lines from "Version:1.0" to the blank line after
// the Right Leg's twelfth slot.
#include "writers/write_mtf.h"

#include "tables/code_tables.h"
#include "tables/enum_text.h"
#include "tables/slot_section.h"

namespace {

// Whole lines: left out when the value has none.
constexpr ValueText kConfigLines[] = {
    {ConfigBiped, "Config:Biped\n"},
    {ConfigQuad, "Config:Quad\n"},
    {ConfigLam, "Config:LAM\n"},
    {ConfigArmless, "Config:Armless\n"},
    {ConfigBipedOmnimech, "Config:Biped Omnimech\n"},
    {ConfigQuadOmnimech, "Config:Quad Omnimech\n"},
};
constexpr ValueText kStructureLines[] = {
    {StructureStandard, "Structure:Standard\n"},
    {StructureEndoSteel, "Structure:Endo Steel\n"},
    {StructureComposite, "Structure:Composite\n"},
    {StructureReinforced, "Structure:Reinforced\n"},
    {StructureUtilityMech, "Structure:Utility Mech\n"},
};

// Texts that end a line begun by a prefix.
constexpr ValueText kEngineTexts[] = {
    {EngineFusion, "Fusion Engine\n"}, {EngineXl, "XL Engine\n"},
    {EngineXxl, "XXL Engine\n"},       {EngineCompact, "Compact Engine\n"},
    {EngineIce, "I.C.E. Engine\n"},
};
constexpr ValueText kMyomerTexts[] = {
    {MyomerStandard, "Standard\n"},
    {MyomerTripleStrength, "Triple-Strength\n"},
    {MyomerMasc, "MASC\n"},
};
constexpr ValueText kArmorTexts[] = {
    {ArmorStandard, "Standard Armor\n"},        {ArmorFerroFibrous, "Ferro-Fibrous\n"},
    {ArmorStealth, "Stealth Armor\n"},          {ArmorReactive, "Reactive Armor\n"},
    {ArmorLaserReflec, "Laser Reflec Armor\n"}, {ArmorHardened, "Hardened Armor\n"},
    {ArmorLightFf, "Light FF Armor\n"},         {ArmorHeavyFf, "Heavy FF Armor\n"},
    {ArmorPatchwork, "Patchwork Armor\n"},
};

// Type 2 is Compact for the Inner Sphere and Laser for the Clans, nothing otherwise.
const char* HeatSinkText(std::uint16_t heatSinkType) {
    switch (heatSinkType) {
    case HeatSinkSingle:
        return "Single\n";
    case HeatSinkDouble:
        return "Double\n";
    case HeatSinkCompactOrLaser:
        if (g_techBase == TechInnerSphere) return "Compact\n";
        if (g_techBase == TechClan) return "Laser\n";
        return nullptr;
    default:
        return nullptr;
    }
}

void PutLineFor(std::FILE* out, std::span<const ValueText> table, std::uint16_t value) {
    if (const char* line = TextFor(table, value)) std::fputs(line, out);
}

// A value without a text still ends the line its prefix began, so that the next
// field keeps a line of its own.
void EndLineWith(std::FILE* out, const char* text) { std::fputs(text ? text : "\n", out); }

// The MTF file lists the slot sections in an order of its own.
constexpr Location kMtfSlotOrder[] = {LeftArm,     RightArm, LeftTorso, RightTorso,
                                      CenterTorso, Head,     LeftLeg,   RightLeg};

void WriteWeapons(std::FILE* out, const MechDesign& design) {
    const int rows = design.weaponCount < kMaxWeapons ? design.weaponCount : kMaxWeapons;
    std::fprintf(out, "Weapons:%i\n", rows);
    for (int i = 0; i < rows; ++i) {
        const WeaponEntry& weapon = design.weapons[i];
        const std::string name = EquipmentName(weapon.typeCode);
        const std::string location = LocationName(weapon.locationCode);
        if (weapon.ammo == 0)
            std::fprintf(out, "%i %s, %s\n", weapon.count, name.c_str(), location.c_str());
        else
            std::fprintf(out, "%i %s, %s, Ammo:%i\n", weapon.count, name.c_str(), location.c_str(),
                         weapon.ammo);
    }
}

void WriteCriticalSlots(std::FILE* out, const MechDesign& design) {
    for (Location location : kMtfSlotOrder)
        PutSlotSection(out, location, SlotsOf(design, location));
}

} // namespace

void WriteMtf(std::FILE* out, const MechDesign& design) {
    std::fprintf(out,
                 "Version:1.0\n"
                 "%s\n"
                 "%s\n"
                 "\n",
                 design.mechName, design.modelName);

    PutLineFor(out, kConfigLines, design.config);
    // There is no Mixed line: every tech base but the Inner Sphere's is written as Clan.
    std::fputs(g_techBase == TechInnerSphere ? "TechBase:Inner Sphere\n" : "TechBase:Clan\n", out);
    std::fprintf(out,
                 "Era:%i\n"
                 "Rules Level:%i\n"
                 "\n"
                 "Mass:%i\n"
                 "Engine:%i ",
                 design.era, design.rulesLevel, design.tonnage, design.engineRating);
    EndLineWith(out, TextFor(kEngineTexts, design.engineType));
    PutLineFor(out, kStructureLines, design.structureType);
    std::fputs("Myomer:", out);
    EndLineWith(out, TextFor(kMyomerTexts, design.myomerType));
    std::fputc('\n', out);

    std::fprintf(out, "Heat Sinks:%i ", design.heatSinkCount);
    EndLineWith(out, HeatSinkText(design.heatSinkType));
    std::fprintf(out,
                 "Walk MP:%i\n"
                 "Jump MP:%i\n"
                 "\n",
                 design.walkMP, design.jumpMP);

    const std::uint16_t* front = design.armor;
    std::fputs("Armor:", out);
    EndLineWith(out, TextFor(kArmorTexts, design.armorType));
    const std::uint16_t* rear = design.rearArmor;
    std::fprintf(out,
                 "LA Armor:%i\n"
                 "RA Armor:%i\n"
                 "LT Armor:%i\n"
                 "RT Armor:%i\n"
                 "CT Armor:%i\n"
                 "HD Armor:%i\n"
                 "LL Armor:%i\n"
                 "RL Armor:%i\n"
                 "RTL Armor:%i\n"
                 "RTR Armor:%i\n"
                 "RTC Armor:%i\n"
                 "\n",
                 front[LeftArm], front[RightArm], front[LeftTorso], front[RightTorso],
                 front[CenterTorso], front[Head], front[LeftLeg], front[RightLeg],
                 rear[RearLeftTorso], rear[RearRightTorso], rear[RearCenterTorso]);

    WriteWeapons(out, design);
    std::fputc('\n', out);
    WriteCriticalSlots(out, design);
}
