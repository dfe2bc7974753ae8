/*
 * Builds each design from its index alone, with nothing random and nothing carried from one to the
 * next, so a batch can be regenerated. WriteBenchDesigns counts up the indices; BenchDesign turns
 * each into one of three example designs, altered and given its fluff text; BuildHmp makes the
 * bytes that are written out.
 */
#include "bench/bench_designs.h"

#include <cstdio>
#include <string>

#include "tests/support/example_designs.h"
#include "tests/support/test_files.h"

namespace bench {

namespace {

using hmp_builder::Design;
constexpr auto W = hmp_builder::MakeWeapon;


// Sentences with full stops and CR LF pairs, as a designer types them.
const char* const kSentences[] = {
    "Built on a proven chassis, it was meant to hold a line rather than take one. ",
    "Its missiles open a fight at long range, and the lasers finish it.\r\n",
    "Crews praise the cockpit, which stays cool even when every weapon fires. ",
    "The armor was thickened after the first field trials.\r\n",
    "Quartermasters dislike it: the ammunition feeds jam in the cold. ",
    "A few companies still field it on the periphery, where spare parts are rare.\r\n",
};

// All six sentences in rotation: index 4 gives 4, 5, 0, 1, 2, 3. The text's length is therefore
// the same for every design and only the order varies. The index must not be negative, since its
// remainder would then point before the table.
std::string Fluff(int index) {
    std::string fluff;
    for (int i = 0; i < 6; ++i) fluff += kSentences[(index + i) % 6];
    return fluff + "\r\n";
}

// Pads to at least five digits, so 7 with "D" gives D00007. From 100000 on the number grows wider,
// and byte order of the names no longer follows the numbers.
std::string Numbered(const char* prefix, int index) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", prefix, index);
    return text;
}

// The example designs, each with a name and cost of its own, more weapons rows and
// every slot of every location in use, as a finished design has them.

Design InnerSphereBiped(int index) {
    Design d = example_designs::Warden();
    d.mechName = Numbered("Warden ", index);
    d.cost += index;
    d.structureType = StructureEndoSteel;
    d.weapons.push_back(W(1, 25, 2, 0, "CASE"));
    d.weapons.push_back(W(1, 498, 2, 16, "LRM 15 Ammo"));
    d.weapons.push_back(W(1, 505, 5, 15, "SRM 6 Ammo"));
    // The codes of the rows added above recur here: 25 in both side torsos, 498 twice in the left,
    // 505 once in the right. Change them together.
    d.slots[LeftArm] = {1, 2, 3, 4, 56, 56, 10, 10, 10, 20, 20, 21};
    d.slots[RightArm] = {1, 2, 3, 4, 56, 10, 10, 10, 20, 20, 21, 21};
    d.slots[LeftTorso] = {98, 98, 98, 498, 498, 25, 11, 11, 21, 21, 20, 20};
    d.slots[RightTorso] = {105, 105, 505, 25, 11, 11, 10, 10, 10, 21, 21, 20};
    d.slots[CenterTorso] = {15, 15, 15, 16, 16, 16, 16, 15, 15, 15, 57 | kRearFlag, 20};
    d.slots[Head] = {12, 13, 14, 21, 13, 12, 0, 0, 0, 0, 0, 0};
    d.slots[LeftLeg] = {5, 6, 7, 8, 21, 20, 0, 0, 0, 0, 0, 0};
    d.slots[RightLeg] = {5, 6, 7, 8, 21, 20, 0, 0, 0, 0, 0, 0};
    return d;
}

Design ClanOmnimech(int index) {
    Design d = example_designs::Kestrel();
    d.mechName = Numbered("Kestrel ", index);
    d.cost += index;
    d.weapons.push_back(W(1, 61, 5, 0, "Medium Pulse Laser"));
    d.weapons.push_back(W(1, 484, 2, 15, "Streak SRM 6 Ammo"));
    d.slots[LeftArm] = {1, 2, 3, 4, 52, 52, 10, 10, 20, 20, 21, 21};
    d.slots[RightArm] = {1, 2, 3, 4, 51, 10, 10, 20, 21, 21, 0, 0};
    d.slots[LeftTorso] = {15, 15, 84, 84, 484, 10, 10, 20, 20, 21, 21, 0};
    d.slots[RightTorso] = {15, 15, 61, 10, 10, 10, 10, 20, 20, 21, 21, 0};
    // A slot holds more than an item code: the count of 100 is ORed into 470.
    d.slots[CenterTorso] = {15, 15, 15, 16, 16, 16, 16, 15, 15, 15, 70, 470 | AmmoCount(100)};
    d.slots[Head] = {12, 13, 14, 52 | kRearFlag, 13, 12, 0, 0, 0, 0, 0, 0};
    d.slots[LeftLeg] = {5, 6, 7, 8, 20, 21, 0, 0, 0, 0, 0, 0};
    d.slots[RightLeg] = {5, 6, 7, 8, 21, 20, 0, 0, 0, 0, 0, 0};
    return d;
}

Design InnerSphereQuad(int index) {
    Design d = example_designs::Bulwark();
    d.mechName = Numbered("Bulwark ", index);
    d.cost += index;
    d.weapons.push_back(W(2, 53, 3, 0, "Flamer"));
    d.weapons.push_back(W(1, 465, 5, 10, "AC/20 Ammo"));
    d.slots[LeftArm] = {5, 6, 7, 8, 53, 9, 9, 0, 0, 0, 0, 0};
    d.slots[RightArm] = {5, 6, 7, 8, 53, 9, 9, 0, 0, 0, 0, 0};
    d.slots[RightTorso] = {65, 65, 65, 65, 65, 65, 65, 465, 465, 9, 9, 0};
    // Code 65 runs on from seven slots of the right torso into these two, which carry the split
    // bit.
    d.slots[CenterTorso] = {15, 15, 15, 16, 16, 16, 16, 15, 15, 15, 65 | kSplitBit, 65 | kSplitBit};
    d.slots[LeftTorso] = {58, 58, 58, 9, 9, 9, 9, 9, 0, 0, 0, 0};
    d.slots[Head] = {12, 13, 14, 57, 13, 57, 12, 0, 0, 0, 0, 0};
    return d;
}

} // namespace

// Index 7 leaves remainder 1, so it is the Clan omnimech "Kestrel 00007". Indices 0 to 2 give each
// kind once, which the micro benchmarks' range relies on.
Design BenchDesign(int index) {
    Design d;
    switch (index % 3) {
    case 0:
        d = InnerSphereBiped(index);
        break;
    case 1:
        d = ClanOmnimech(index);
        break;
    default:
        d = InnerSphereQuad(index);
        break;
    }
    d.fluff = Fluff(index);
    return d;
}

// Files already in the directory under higher numbers stay, so a caller that wants exactly `count`
// designs must empty it first.
void WriteBenchDesigns(const std::filesystem::path& directory, int count) {
    std::filesystem::create_directories(directory);
    for (int i = 0; i < count; ++i)
        test_files::WriteFile(directory / (Numbered("D", i) + ".HMP"),
                              hmp_builder::BuildHmp(BenchDesign(i)));
}

} // namespace bench
