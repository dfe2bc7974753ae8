// The lines of one location's critical slots, as the trace and the MTF file both show
// them: the heading, one item name per slot, and a blank line.
#pragma once

#include <cstdint>
#include <cstdio>

#include "hmp/mech_design.h"

// Writes the whole section with one write: every design has sixteen sections of
// fourteen lines, and two writes for each name were a good part of a conversion's own
// work. The names follow `techBase`.
void PutSlotSection(std::FILE* out, Location location, const SlotCode (&slots)[kSlotsPerLocation],
                    std::uint16_t techBase);
