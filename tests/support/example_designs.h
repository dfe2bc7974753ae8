// The three example designs that ship in examples/: an Inner Sphere biped with several
// weapons and their ammunition, a Clan omnimech and a quad. examples/make_examples writes
// them; the benchmarks build their designs on them.
#pragma once

#include "tests/support/hmp_builder.h"

namespace example_designs {

hmp_builder::Design Warden();  // WARDEN.HMP: 65-ton Inner Sphere fire-support biped
hmp_builder::Design Kestrel(); // KESTREL.HMP: 55-ton Clan omnimech
hmp_builder::Design Bulwark(); // BULWARK.HMP: 80-ton Inner Sphere quad

} // namespace example_designs
