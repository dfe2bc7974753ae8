/*
 * Joins the heading, slot names and blank line in memory before writing.
 */
#include "hmp/slot_section.h"

#include <string>

#include "tables/code_tables.h"

void PutSlotSection(std::FILE* out, Location location, const SlotCode* slots) {
    // The heading must bring its own line end; none is added here.
    std::string lines = kLocationHeading[location];
    lines.reserve(512); // twelve names of ordinary length without growing again
    for (int slot = 0; slot < kSlotsPerLocation; ++slot) {
        lines += EquipmentName(slots[slot]);
        lines += '\n';
    }
    lines += '\n';
    std::fwrite(lines.data(), 1, lines.size(), out);
}
