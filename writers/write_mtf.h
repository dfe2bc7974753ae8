#pragma once

#include <cstdio>

#include "hmp/mech_design.h"

// Writes the whole MTF text of `design` into `out` (open in text mode, still empty),
// with names from the list that the design's tech base selects. Leaves `out` open.
void WriteMtf(std::FILE* out, const MechDesign& design);
