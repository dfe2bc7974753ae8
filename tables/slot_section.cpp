/*
 * Gathers a location's heading and its slots' names, in array order, in one string before anything
 * reaches the stream.
 */
#include "tables/slot_section.h"

#include <string>

#include "tables/code_tables.h"

void PutSlotSection(std::FILE* out, Location location, const SlotCode (&slots)[kSlotsPerLocation],
                    std::uint16_t techBase) {
    std::string lines = NameOfLocation(location);
    lines.reserve(512); // twelve names of ordinary length without growing again
    lines += ":\n";
    for (SlotCode slot : slots) {
        lines += EquipmentName(slot, techBase);
        lines += '\n';
    }
    lines += '\n';
    // A failed write shows only in the stream's error indicator.
    std::fwrite(lines.data(), 1, lines.size(), out);
}
