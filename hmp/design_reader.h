#pragma once

#include <cstdio>

#include "hmp/mech_design.h"

// Decodes the HMP file `in` (binary, at offset 0) into `design` in one pass, sets
// g_techBase as soon as the tech base is read, and writes the trace of every field
// to `trace` as it goes. Leaves `in` at the first byte of the fluff section. Never
// fails: bytes missing at the end of a short file read as zero.
void ReadDesign(std::FILE* in, MechDesign& design, std::FILE* trace);
