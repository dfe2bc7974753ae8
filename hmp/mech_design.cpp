#include "hmp/mech_design.h"

const char* const kLocationHeading[LocationCount] = {
    "Left Arm:\n",    "Left Torso:\n", "Left Leg:\n", "Right Arm:\n",
    "Right Torso:\n", "Right Leg:\n",  "Head:\n",     "Center Torso:\n",
};

std::uint16_t g_techBase = TechInnerSphere;
