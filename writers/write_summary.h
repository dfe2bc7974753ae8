#pragma once

#include <cstdio>

#include "hmp/mech_design.h"

// Writes one line of JSON that sums `design` up for a catalogue of designs and a sheet
// of each: its names and values with the texts of the tables (the MTF file's words, the
// trace's for the tech base, which the MTF file has no Mixed for; null for a value
// without one), the armor of each location, the weapons and the critical slots, in the
// MTF file's location order. The design's texts are Windows-1252 bytes: each one above
// 127 is written as the \u escape of its character, so the line is ASCII. Internal
// structure is not in it: a design file does not store it. Leaves `out` open.
void WriteSummaryJson(std::FILE* out, const MechDesign& design);

// Writes `text`, Windows-1252 bytes up to the first zero, as a JSON string: in double
// quotes, with `"`, `\` and the control characters escaped, and every byte above 127 as
// the \u escape of the character that Windows-1252 gives it.
void PutJsonString(std::FILE* out, const char* text);
