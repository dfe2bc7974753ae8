// The lines of one location's critical slots, as the trace and the MTF file both show
// them: the heading, one item name per slot, and a blank line.
#pragma once

#include <cstdio>

#include "hmp/mech_design.h"

// Writes the section in one go: 14 lines through one write instead of two writes a line.
void PutSlotSection(std::FILE* out, Location location, const SlotCode* slots);
