// Writes the fuzzer's starting inputs into the directory given as argument: small
// designs that each take the reader, the fluff text or the MTF writer down a path of
// its own, so that the fuzzer begins from files it would take long to find alone.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

using hmp_builder::Design;
constexpr auto W = hmp_builder::MakeWeapon;

namespace {

struct Seed {
    const char* name;
    std::string bytes;
};

Design Ordinary() {
    Design d;
    d.slots = hmp_builder::BipedSlots();
    d.weapons = {W(1, 56, 1, 0, "Medium Laser"), W(1, 98, 2, 16, "LRM 15")};
    d.fluff = "Built to last. Rarely seen.\r\n";
    return d;
}

// Every enumerated field at a value its table lacks, and codes that no list holds.
Design Unlisted() {
    Design d = Ordinary();
    d.designType = 9;
    d.techBase = 7;
    d.config = 99;
    d.structureType = 0xFFFF;
    d.engineType = 12;
    d.heatSinkType = 2;
    d.armorType = 40;
    d.myomerType = 5;
    d.weapons = {W(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, "?"), W(1, 19, 9, 0, "")};
    d.slots[LeftArm] = {0xFFFFFFFF, 0x10038, 0x20041, 0x640000 | 470, 26, 50};
    return d;
}

// Rear, split and counted-ammunition slots in a Clan omnimech.
Design ClanOmni() {
    Design d = Ordinary();
    d.techBase = TechClan;
    d.config = ConfigBipedOmnimech;
    d.heatSinkType = 2;
    d.clanFactionFlags = {0xFF, 0xFF, 0xFF};
    d.weapons = {W(1, 69, 5, 10, "LB 20-X"), W(1, 52, 16, 0, "ER Medium Laser")};
    d.slots[RightTorso] = {69, 69, 69, 69, 69, 469, 0, 0, 0, 0, 0, 0};
    d.slots[CenterTorso][10] = 69 | kSplitBit;
    d.slots[CenterTorso][11] = 470 | (200u << 16);
    d.slots[Head][3] = 52 | kRearFlag;
    return d;
}

Design Quad() {
    Design d = Ordinary();
    d.config = ConfigQuad;
    d.isFactionFlags = {0xFF, 0xFF, 0xFF};
    d.slots = hmp_builder::QuadSlots();
    return d;
}

// Lengths and counts that claim far more than the file holds.
Design LongNameClaim() {
    Design d = Ordinary();
    d.mechNameLength = 65535;
    return d;
}

Design LongModelClaim() {
    Design d = Ordinary();
    d.modelNameLength = 300;
    return d;
}

Design Bf2LengthZero() {
    Design d = Ordinary();
    d.bf2Length = 0; // a string of 65520 bytes
    return d;
}

Design Bf2LengthBelowSixteen() {
    Design d = Ordinary();
    d.bf2Length = 10;
    d.bf2String = "abc";
    return d;
}

Design WeaponCountClaim() {
    Design d = Ordinary();
    d.weaponCount = 65535;
    return d;
}

Design WeaponTextClaim() {
    Design d = Ordinary();
    d.weapons[0].textLength = 65535;
    return d;
}

// Texts that the design cannot keep whole, really present in the file.
Design LongTexts() {
    Design d = Ordinary();
    d.mechName = std::string(300, 'M');
    d.modelName = std::string(256, 'N');
    d.bf2String = std::string(260, 'B');
    d.bf2Values = {"1\x97", "\x97\x32", "33", "4\x97", "\x97\x97", "\x97"}; // \x32 is "2"
    return d;
}

// Long enough that passing over a text takes more than one block of reading, and that
// the fuzzer's inputs may grow to this size from the start.
Design LongRealTexts() {
    Design d = Ordinary();
    d.modelName = std::string(5000, 'N');
    d.weapons[1].text = std::string(4500, 'T');
    return d;
}

Design ManyWeapons() {
    Design d = Ordinary();
    d.weapons.clear();
    for (int i = 0; i < 260; ++i)
        d.weapons.push_back(W(1, static_cast<std::uint16_t>(51 + i % 100),
                              static_cast<std::uint16_t>(i % 17), 0, ""));
    return d;
}

// The fluff bytes that mean something: CR with the byte after it, full stops, and
// bytes that pass unchanged.
Design FluffBytes() {
    static constexpr char kText[] = "Hello.World\r\nA\rxB\r\r\nC...D\n\x00\x1A\xFF.\r";
    Design d = Ordinary();
    d.fluff = std::string(kText, sizeof kText - 1); // the zero byte included
    return d;
}

Design NoFluff() {
    Design d = Ordinary();
    d.fluffHeader = "";
    return d;
}

Design UnusedBytesSet() {
    Design d = Ordinary();
    d.unusedByte = 0xFF;
    d.cost = -1;
    return d;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    const std::vector<Seed> seeds = {
        {"ordinary.HMP", hmp_builder::BuildHmp(Ordinary())},
        {"default.HMP", hmp_builder::BuildHmp(Design())},
        {"unlisted.HMP", hmp_builder::BuildHmp(Unlisted())},
        {"clan_omni.HMP", hmp_builder::BuildHmp(ClanOmni())},
        {"quad.HMP", hmp_builder::BuildHmp(Quad())},
        {"long_name_claim.HMP", hmp_builder::BuildHmp(LongNameClaim())},
        {"long_model_claim.HMP", hmp_builder::BuildHmp(LongModelClaim())},
        {"bf2_length_zero.HMP", hmp_builder::BuildHmp(Bf2LengthZero())},
        {"bf2_length_below_16.HMP", hmp_builder::BuildHmp(Bf2LengthBelowSixteen())},
        {"weapon_count_claim.HMP", hmp_builder::BuildHmp(WeaponCountClaim())},
        {"weapon_text_claim.HMP", hmp_builder::BuildHmp(WeaponTextClaim())},
        {"long_texts.HMP", hmp_builder::BuildHmp(LongTexts())},
        {"long_real_texts.HMP", hmp_builder::BuildHmp(LongRealTexts())},
        {"many_weapons.HMP", hmp_builder::BuildHmp(ManyWeapons())},
        {"fluff_bytes.HMP", hmp_builder::BuildHmp(FluffBytes())},
        {"no_fluff.HMP", hmp_builder::BuildHmp(NoFluff())},
        {"unused_bytes_set.HMP", hmp_builder::BuildHmp(UnusedBytesSet())},
        {"cut_in_names.HMP", hmp_builder::BuildHmp(Ordinary()).substr(0, 25)},
        {"cut_in_weapons.HMP", hmp_builder::BuildHmp(Ordinary()).substr(0, 180)},
    };
    const std::filesystem::path directory = argv[1];
    for (const Seed& seed : seeds) test_files::WriteFile(directory / seed.name, seed.bytes);
    return 0;
}
