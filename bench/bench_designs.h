// The designs that the benchmarks convert: realistic ones, with several weapons, every
// slot filled the way real designs fill them and a few hundred bytes of fluff text.
#pragma once

#include <filesystem>

#include "tests/support/hmp_builder.h"

namespace bench {

// Design number `index`: one of a few kinds of mech (an Inner Sphere biped, a Clan
// omnimech, an Inner Sphere quad), with a name, weights and loads of its own.
hmp_builder::Design BenchDesign(int index);

// Writes designs 0 to count - 1 into `directory` as D00000.HMP, D00001.HMP, ...
void WriteBenchDesigns(const std::filesystem::path& directory, int count);

} // namespace bench
