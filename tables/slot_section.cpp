#include "tables/slot_section.h"

#include <string>

#include "tables/code_tables.h"

namespace {

// The heading of a location's list, in the file's location order.
constexpr const char* kLocationHeading[LocationCount] = {
    "Left Arm:\n",    "Left Torso:\n", "Left Leg:\n", "Right Arm:\n",
    "Right Torso:\n", "Right Leg:\n",  "Head:\n",     "Center Torso:\n",
};

} // namespace

void PutSlotSection(std::FILE* out, Location location, const SlotCode* slots) {
    std::string lines = kLocationHeading[location];
    lines.reserve(512); // twelve names of ordinary length without growing again
    for (int slot = 0; slot < kSlotsPerLocation; ++slot) {
        lines += EquipmentName(slots[slot]);
        lines += '\n';
    }
    lines += '\n';
    std::fwrite(lines.data(), 1, lines.size(), out);
}
