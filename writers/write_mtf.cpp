// The MTF file: a fixed sequence of lines from "Version:1.0" to the blank line after
// the Right Leg's twelfth slot.
#include "writers/write_mtf.h"

#include "tables/code_tables.h"
#include "tables/slot_section.h"
#include "tables/value_texts.h"

namespace {

// A whole line, `prefix` and the value's text: left out when the value has none.
void PutLineFor(std::FILE* out, const char* prefix, const ValueText* row) {
    if (const char* text = MtfText(row)) std::fprintf(out, "%s%s\n", prefix, text);
}

// The rest of a line that a prefix began. A value without a text still ends the line,
// so that the next field keeps a line of its own.
void EndLineWith(std::FILE* out, const ValueText* row) {
    if (const char* text = MtfText(row)) std::fputs(text, out);
    std::fputc('\n', out);
}

// The MTF file lists the slot sections in an order of its own.
constexpr Location kMtfSlotOrder[] = {LeftArm,     RightArm, LeftTorso, RightTorso,
                                      CenterTorso, Head,     LeftLeg,   RightLeg};

void WriteWeapons(std::FILE* out, const MechDesign& design) {
    const int rows = design.weaponCount < kMaxWeapons ? design.weaponCount : kMaxWeapons;
    std::fprintf(out, "Weapons:%i\n", rows);
    for (int i = 0; i < rows; ++i) {
        const WeaponEntry& weapon = design.weapons[i];
        const std::string name = EquipmentName(weapon.typeCode, design.techBase);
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
        PutSlotSection(out, location, design.criticalSlots[location], design.techBase);
}

} // namespace

void WriteMtf(std::FILE* out, const MechDesign& design) {
    std::fprintf(out,
                 "Version:1.0\n"
                 "%s\n"
                 "%s\n"
                 "\n",
                 design.mechName, design.modelName);

    PutLineFor(out, "Config:", RowFor(kConfigTexts, design.config));
    // There is no Mixed line: every tech base but the Inner Sphere's is written as Clan.
    std::fputs(IsInnerSphere(design.techBase) ? "TechBase:Inner Sphere\n" : "TechBase:Clan\n", out);
    std::fprintf(out,
                 "Era:%i\n"
                 "Rules Level:%i\n"
                 "\n"
                 "Mass:%i\n"
                 "Engine:%i ",
                 design.era, design.rulesLevel, design.tonnage, design.engineRating);
    EndLineWith(out, RowFor(kEngineTexts, design.engineType));
    PutLineFor(out, "Structure:", RowFor(kStructureTexts, design.structureType));
    std::fputs("Myomer:", out);
    EndLineWith(out, RowFor(kMyomerTexts, design.myomerType));
    std::fputc('\n', out);

    std::fprintf(out, "Heat Sinks:%i ", design.heatSinkCount);
    EndLineWith(out, HeatSinkRow(design.heatSinkType, design.techBase));
    std::fprintf(out,
                 "Walk MP:%i\n"
                 "Jump MP:%i\n"
                 "\n",
                 design.walkMP, design.jumpMP);

    const std::uint16_t* front = design.armor;
    std::fputs("Armor:", out);
    EndLineWith(out, RowFor(kArmorTexts, design.armorType));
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
