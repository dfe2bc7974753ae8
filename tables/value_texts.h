// The texts of the enumerated fields, one table per field, read by the trace and the
// MTF writer alike. A text holds no line end: the caller ends its line. A value that a
// table lacks has no text at all, and neither has a text of nullptr.
#pragma once

#include <cstdint>
#include <span>

#include "hmp/mech_design.h"

struct ValueText {
    std::uint16_t value;
    const char* trace;         // the trace's line; nullptr: the trace has none
    const char* mtf = nullptr; // the MTF file's text, where it differs from the trace's
};

// The row of `value`, or nullptr when the table does not list it.
const ValueText* RowFor(std::span<const ValueText> table, std::uint16_t value);

// A row's text in the trace, or in the MTF file; nullptr for none (or for no row).
inline const char* TraceText(const ValueText* row) { return row ? row->trace : nullptr; }
inline const char* MtfText(const ValueText* row) {
    if (row == nullptr) return nullptr;
    return row->mtf ? row->mtf : row->trace;
}

// The trace alone shows these two.
inline constexpr ValueText kDesignTypeTexts[] = {
    {DesignStandard, "Standard Design"},
    {DesignModified, "Modified Design"},
    {DesignCustom, "Custom Design"},
};
inline constexpr ValueText kTechBaseTexts[] = {
    {TechInnerSphere, "Inner Sphere"},
    {TechClan, "Clan"},
    {TechMixed, "Mixed"},
};

// The Omnimech configurations have no line of their own in the trace.
inline constexpr ValueText kConfigTexts[] = {
    {ConfigBiped, "Biped Type", "Biped"},
    {ConfigQuad, "Quad Type", "Quad"},
    {ConfigLam, "LAM Type", "LAM"},
    {ConfigArmless, "Armless Type", "Armless"},
    {ConfigBipedOmnimech, nullptr, "Biped Omnimech"},
    {ConfigQuadOmnimech, nullptr, "Quad Omnimech"},
};

inline constexpr ValueText kStructureTexts[] = {
    {StructureStandard, "Standard Internal", "Standard"},
    {StructureEndoSteel, "Endo Steel"},
    {StructureComposite, "Composite IS", "Composite"},
    {StructureReinforced, "Reinforced IS", "Reinforced"},
    {StructureUtilityMech, "Utility Mech IS", "Utility Mech"},
};

inline constexpr ValueText kEngineTexts[] = {
    {EngineFusion, "Fusion Engine"},   {EngineXl, "XL Engine"},      {EngineXxl, "XXL Engine"},
    {EngineCompact, "Compact Engine"}, {EngineIce, "I.C.E. Engine"},
};

inline constexpr ValueText kArmorTexts[] = {
    {ArmorStandard, "Standard Armor"},        {ArmorFerroFibrous, "Ferro-Fibrous"},
    {ArmorStealth, "Stealth Armor"},          {ArmorReactive, "Reactive Armor"},
    {ArmorLaserReflec, "Laser Reflec Armor"}, {ArmorHardened, "Hardened Armor"},
    {ArmorLightFf, "Light FF Armor"},         {ArmorHeavyFf, "Heavy FF Armor"},
    {ArmorPatchwork, "Patchwork Armor"},
};

inline constexpr ValueText kMyomerTexts[] = {
    {MyomerStandard, "Standard Myomer", "Standard"},
    {MyomerTripleStrength, "Triple-Strength Myomer", "Triple-Strength"},
    {MyomerMasc, "MASC"},
};

inline constexpr ValueText kHeatSinkTexts[] = {
    {HeatSinkSingle, "Single Sinks", "Single"},
    {HeatSinkDouble, "Double Sinks", "Double"},
};
// Type 2 is a Compact sink for the Inner Sphere and a Laser sink for the Clans; a Mixed
// design's has no text.
inline constexpr ValueText kCompactHeatSinkText = {HeatSinkCompactOrLaser, "Compact Sinks",
                                                   "Compact"};
inline constexpr ValueText kLaserHeatSinkText = {HeatSinkCompactOrLaser, "Laser Sinks", "Laser"};

// The row of a design's heat sinks, whose type 2 depends on its tech base.
const ValueText* HeatSinkRow(std::uint16_t heatSinkType, std::uint16_t techBase);
