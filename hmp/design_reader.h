#pragma once

#include <cstdio>

#include "hmp/byte_reader.h"
#include "hmp/mech_design.h"

// Decodes the HMP file `in` (at offset 0) into `design` in one pass and writes the
// trace of every field to `trace` as it goes. Leaves `in` at the first byte of the
// fluff section. Never stops: bytes missing at the end of a short file read as zero,
// and a failed read is remembered in `in`.
void ReadDesign(ByteReader& in, MechDesign& design, std::FILE* trace);

// Passes over the bytes at the start of the fluff section, where ReadDesign leaves
// `in`, up to the fluff text itself.
void PassFluffHeader(ByteReader& in);
