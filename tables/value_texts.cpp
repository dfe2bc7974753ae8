/*
 * Finds a value's text row by linear scan, with tech base deciding between two rows for the one
 * shared heat sink type.
 */
#include "tables/value_texts.h"

const ValueText* RowFor(std::span<const ValueText> table, std::uint16_t value) {
    for (const ValueText& row : table)
        if (row.value == value) return &row;
    return nullptr;
}

const ValueText* HeatSinkRow(std::uint16_t heatSinkType, std::uint16_t techBase) {
    // Any other type ignores the tech base, and an unlisted one yields nullptr.
    if (heatSinkType != HeatSinkCompactOrLaser) return RowFor(kHeatSinkTexts, heatSinkType);
    if (IsInnerSphere(techBase)) return &kCompactHeatSinkText;
    if (techBase == TechClan) return &kLaserHeatSinkText;
    return nullptr;
}
