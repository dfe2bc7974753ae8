/*
 * Defines the program-wide tech base, which starts as Inner Sphere.
 */
#include "hmp/mech_design.h"

std::uint16_t g_techBase = TechInnerSphere;
