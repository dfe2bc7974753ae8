// Files that claim the most the layout allows: a name of 65535 bytes, a BF2 length of
// 0 (a string of 65520 bytes, the length being taken 16 less in 16 bits) and 65535
// weapon entries with texts of 65535 bytes. Each claim is tried in a file of a few
// hundred bytes and in a file that really holds it (as far as is sensible: 65535
// real entries, a few of them with a real 65535-byte text). The design keeps 255
// bytes of a text and 256 weapon rows whatever is claimed, and reading goes on where
// the stored lengths put the next field. Expected texts come from the trace and MTF
// rules; offsets from the file layout (b behind the model name).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hmp/design_reader.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

using hmp_builder::BuildHmp;
using hmp_builder::Design;
using test_files::EndsWith;
using test_files::PlatformText;
using test_files::ReadFile;
using test_files::StartsWith;
using test_files::TempDir;

constexpr std::uint16_t kMaxClaim = 65535;
constexpr std::size_t kFluffHeader = 9; // the bytes between the slot codes and the fluff text

struct Reading {
    MechDesign design;
    long endPosition; // where the reader left the input
    std::string trace;
};

// Reads `bytes` from a file of its own, opened as the batch opens an input, with the
// trace going into a text file.
Reading ReadFromFile(const std::string& bytes) {
    TempDir dir;
    test_files::WriteFile(dir.path / "in.HMP", bytes);
    std::FILE* in = std::fopen((dir.path / "in.HMP").string().c_str(), "rb");
    std::FILE* trace = std::fopen((dir.path / "trace.txt").string().c_str(), "w");
    Reading reading{};
    if (in == nullptr || trace == nullptr) {
        ADD_FAILURE() << "cannot open the input or the trace file";
        return reading;
    }
    ByteReader reader{in};
    ReadDesign(reader, reading.design, trace);
    reading.endPosition = std::ftell(in);
    std::fclose(in);
    std::fclose(trace);
    reading.trace = ReadFile(dir.path / "trace.txt");
    return reading;
}

struct Conversion {
    std::string console;
    std::string mtf;
    std::string txt;
};

// Converts `bytes` with the real program and "/t".
Conversion Convert(const std::string& bytes) {
    TempDir dir;
    test_files::WriteFile(dir.path / "BIG.HMP", bytes);
    const test_files::RunResult run = test_files::RunVorlis({"/t", "BIG.HMP"}, dir.path);
    EXPECT_EQ(run.status, 0);
    return {run.output, ReadFile(dir.path / "BIG.MTF"), ReadFile(dir.path / "BIG.TXT")};
}

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// `size` bytes of letters, none of them a zero, a line end or a full stop.
std::string Letters(std::size_t size, char first) {
    std::string text(size, first);
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + i % 20);
    return text;
}

// The part of `text` from the start of `from` to the start of `to` after it; empty
// when either is missing.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return "";
    const std::size_t end = text.find(to, start + from.size());
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

// Trace lines of a design whose every field behind the point where the file ended
// reads as zero: each zero has a text of its own.
const std::string kZeroChassisTrace =
    "Inner Sphere\n"
    "Biped Type\n"
    "Standard Internal\n"
    "Engine Rating: 0\n"
    "Fusion Engine\n"
    "WalkMP: 0\n"
    "JumpMP: 0\n"
    "Heatsinks: 0\n"
    "Single Sinks\n"
    "Standard Armor\n"
    "Armor: LA:0 RA:0 LL:0 RL:0 LT:0 RT:0 CT:0 HD:0 LR:0 RR:0 CR:0\n"
    "Standard Myomer\n";

// The eight slot sections of the trace (file order) when every code is 0.
std::string EmptySlotsTrace() {
    std::string text;
    for (const char* heading : {"Left Arm:\n", "Left Torso:\n", "Left Leg:\n", "Right Arm:\n",
                                "Right Torso:\n", "Right Leg:\n", "Head:\n", "Center Torso:\n"})
        text += heading + Repeat("-Empty-\n", 12) + "\n";
    return text;
}

// The numbers of the MTF file that a short file's fields before its end can set.
struct MtfNumbers {
    int era = 0;
    int rulesLevel = 0;
    int tonnage = 0;
    int engineRating = 0;
    int heatSinks = 0;
    int walkMP = 0;
};

// The MTF file from its fourth line on for an Inner Sphere design with these numbers
// and weapon rows whose every other field is zero.
std::string ZeroMtfBody(const MtfNumbers& n, const std::string& weaponsBlock) {
    std::string text = "\nConfig:Biped\nTechBase:Inner Sphere\n";
    text += "Era:" + std::to_string(n.era) + "\n";
    text += "Rules Level:" + std::to_string(n.rulesLevel) + "\n\n";
    text += "Mass:" + std::to_string(n.tonnage) + "\n";
    text += "Engine:" + std::to_string(n.engineRating) + " Fusion Engine\n";
    text += "Structure:Standard\nMyomer:Standard\n\n";
    text += "Heat Sinks:" + std::to_string(n.heatSinks) + " Single\n";
    text += "Walk MP:" + std::to_string(n.walkMP) + "\nJump MP:0\n\n";
    text += "Armor:Standard Armor\n"
            "LA Armor:0\nRA Armor:0\nLT Armor:0\nRT Armor:0\nCT Armor:0\n"
            "HD Armor:0\nLL Armor:0\nRL Armor:0\n"
            "RTL Armor:0\nRTR Armor:0\nRTC Armor:0\n\n";
    text += weaponsBlock + "\n";
    for (const char* heading : {"Left Arm:\n", "Right Arm:\n", "Left Torso:\n", "Right Torso:\n",
                                "Center Torso:\n", "Head:\n", "Left Leg:\n", "Right Leg:\n"})
        text += heading + Repeat("-Empty-\n", 12) + "\n";
    return text;
}

// ---- Claims in a file of a few hundred bytes -------------------------------------

TEST(LargeClaims, NameOf65535BytesInAShortFileKeeps255AndReadsTheRestAsZero) {
    Design d; // mech name "Test", model name "TST-1", tonnage 50
    d.mechNameLength = kMaxClaim;
    const std::string bytes = BuildHmp(d);
    ASSERT_LT(bytes.size(), 1000u);

    const Reading r = ReadFromFile(bytes);
    // The name takes the 255 bytes behind its length (offset 21), whatever they are;
    // the claim swallows the rest of the file.
    EXPECT_EQ(std::string(r.design.mechName, 255), bytes.substr(21, 255));
    EXPECT_EQ(r.design.mechName[255], '\0');
    EXPECT_EQ(r.endPosition, static_cast<long>(bytes.size()));
    EXPECT_STREQ(r.design.modelName, "");
    EXPECT_EQ(r.design.weaponCount, 0);
    EXPECT_EQ(r.design.tonnage, 50) << "read before the name";

    // Printed up to its first zero byte: "Test", then the model name's length 05 00.
    const std::string expectedTrace = "Version: V4.00\n"
                                      "Standard Design\n"
                                      "Clan Flags: \n"
                                      "IS Flags: \n"
                                      "Name Length: 65535\n"
                                      "Mech Name: Test\x05\n"
                                      "Model Name Length: 0\n"
                                      "Model Name: \n"
                                      "Cost:0\n"
                                      "Rules Level: 0\n"
                                      "Year/Era: 0\n"
                                      "BF2:       \n"
                                      "BF2String: \n" +
                                      kZeroChassisTrace +
                                      "Number of Weapons: 0\n"
                                      "\n"
                                      "Critical Slots:\n"
                                      "\n" +
                                      EmptySlotsTrace() + "Tonnage:50\n\n";
    EXPECT_EQ(r.trace, PlatformText(expectedTrace));

    const Conversion c = Convert(bytes);
    EXPECT_EQ(c.console, PlatformText("<BIG.HMP>\n" + expectedTrace));
    EXPECT_EQ(c.mtf, PlatformText("Version:1.0\nTest\x05\n\n" +
                                  ZeroMtfBody({.tonnage = 50}, "Weapons:0\n")));
    EXPECT_EQ(c.txt, "") << "the file ended long before its fluff section";
}

TEST(LargeClaims, Bf2LengthOf0InAShortFileClaims65520Bytes) {
    Design d;
    d.bf2Length = 0;
    d.techBase = TechClan; // swallowed by the string: the tech base read is 0
    d.weapons = {hmp_builder::MakeWeapon(1, 56, 1, 0, "x")};
    const std::string bytes = BuildHmp(d);
    const std::size_t b = 23 + 4 + 5; // "Test" and "TST-1"

    const Reading r = ReadFromFile(bytes);
    EXPECT_EQ(std::string(r.design.bf2String, 255), bytes.substr(b + 48, 255));
    EXPECT_EQ(r.design.bf2String[255], '\0');
    EXPECT_EQ(r.endPosition, static_cast<long>(bytes.size()));
    EXPECT_EQ(r.design.era, 3050) << "read before the string";
    EXPECT_EQ(r.design.techBase, TechInnerSphere);
    EXPECT_EQ(r.design.weaponCount, 0);

    // The string is printed up to its first zero byte: the stored tech base 01 00.
    EXPECT_NE(r.trace.find(PlatformText("BF2String: \x01\n" + kZeroChassisTrace +
                                        "Number of Weapons: 0\n\nCritical Slots:\n\n")),
              std::string::npos);

    const Conversion c = Convert(bytes);
    // Era and rules level lie before the string, everything else behind it.
    EXPECT_EQ(c.mtf, PlatformText("Version:1.0\nTest\nTST-1\n" +
                                  ZeroMtfBody({.era = 3050, .rulesLevel = 2, .tonnage = 50},
                                              "Weapons:0\n")));
}

TEST(LargeClaims, A65535WeaponCountInAShortFileReadsEveryEntryAndKeeps256) {
    Design d;
    hmp_builder::Weapon first = hmp_builder::MakeWeapon(2, 56, 1, 7, "Laser");
    first.textLength = kMaxClaim; // swallows the rest of the file
    d.weapons = {first};
    d.weaponCount = kMaxClaim;
    const std::string bytes = BuildHmp(d);

    const Reading r = ReadFromFile(bytes);
    EXPECT_EQ(r.design.weaponCount, kMaxClaim);
    EXPECT_EQ(r.endPosition, static_cast<long>(bytes.size()));
    const WeaponEntry& kept = r.design.weapons[0];
    EXPECT_EQ(kept.count, 2);
    EXPECT_EQ(kept.typeCode, 56);
    EXPECT_EQ(kept.locationCode, 1);
    EXPECT_EQ(kept.ammo, 7);
    for (int i = 1; i < kMaxWeapons; ++i) {
        SCOPED_TRACE(i);
        const WeaponEntry& row = r.design.weapons[i];
        EXPECT_EQ(row.count | row.typeCode | row.locationCode | row.ammo, 0);
    }

    // Entry 0 shows its text up to the first zero byte (the zero slot codes behind
    // it); every later entry lies past the end of the file and reads as zeros.
    std::string weaponLines = "Weapon #0 : 2 ISMediumLaser Left Arm Ammo:7 ?0 Laser\n";
    for (int i = 1; i < kMaxClaim; ++i)
        weaponLines +=
            "Weapon #" + std::to_string(i) + " : 0 -Empty- UnknownWeaponLoc(0x0) Ammo:0 ?0 \n";
    const std::string expectedTail = "Number of Weapons: 65535\n" + weaponLines +
                                     "\nCritical Slots:\n\n" + EmptySlotsTrace() + "Tonnage:50\n\n";
    EXPECT_TRUE(EndsWith(r.trace, PlatformText(expectedTail)));

    const Conversion c = Convert(bytes);
    EXPECT_TRUE(EndsWith(c.console, PlatformText(expectedTail)));
    const std::string rows = "Weapons:256\n2 ISMediumLaser, Left Arm, Ammo:7\n" +
                             Repeat("0 -Empty-, UnknownWeaponLoc(0x0)\n", 255);
    const MtfNumbers numbers = {.era = 3050,
                                .rulesLevel = 2,
                                .tonnage = 50,
                                .engineRating = 200,
                                .heatSinks = 10,
                                .walkMP = 4};
    EXPECT_EQ(c.mtf, PlatformText("Version:1.0\nTest\nTST-1\n" + ZeroMtfBody(numbers, rows)));
}

// ---- Claims that the file really holds -------------------------------------------

// A design whose fields behind the long parts each hold a value of their own, so that
// a field looked for in the wrong place shows.
Design Marked() {
    Design d;
    d.tonnage = 75;
    d.mechName = "Long";
    d.modelName = "Model-7";
    d.era = 3067;
    d.rulesLevel = 3;
    d.techBase = TechClan;
    d.config = ConfigQuad;
    d.walkMP = 5;
    d.armor = {11, 12, 13, 14, 15, 16, 9, 18};
    d.weapons = {hmp_builder::MakeWeapon(1, 56, 8, 0, "ER ML")};
    d.slots = hmp_builder::QuadSlots();
    d.fluff = "End.\r\n";
    return d;
}

// What every conversion of a Marked() design shows once its long part is behind it.
void ExpectMarkedFieldsFound(const MechDesign& design) {
    EXPECT_STREQ(design.modelName, "Model-7");
    EXPECT_EQ(design.era, 3067);
    EXPECT_EQ(design.techBase, TechClan);
    EXPECT_EQ(design.config, ConfigQuad);
    EXPECT_EQ(design.walkMP, 5);
    EXPECT_EQ(design.armor[CenterTorso], 18);
    EXPECT_EQ(design.weaponCount, 1);
    EXPECT_EQ(design.weapons[0].locationCode, 8);
    EXPECT_EQ(design.criticalSlots[LeftArm][0], 5u) << "a quad's front leg starts with the hip";
    EXPECT_EQ(design.criticalSlots[CenterTorso][3], 16u);
}

// The fluff text "End.\r\n": the full stop and the CR (with the LF) each end a line.
constexpr const char* kMarkedFluff = "End\n\n";

TEST(LargeClaims, ARealNameOf65535BytesKeeps255AndFindsEverythingBehindIt) {
    Design d = Marked();
    d.mechName = Letters(kMaxClaim, 'A');
    const std::string bytes = BuildHmp(d);
    ASSERT_EQ(bytes.substr(19, 2), "\xFF\xFF");

    const Reading r = ReadFromFile(bytes);
    EXPECT_EQ(std::string(r.design.mechName), d.mechName.substr(0, 255));
    ExpectMarkedFieldsFound(r.design);
    EXPECT_EQ(r.endPosition, static_cast<long>(bytes.size() - kFluffHeader - d.fluff.size()))
        << "left at the first byte of the fluff section";

    const Conversion c = Convert(bytes);
    EXPECT_NE(
        c.console.find(PlatformText("Name Length: 65535\nMech Name: " + d.mechName.substr(0, 255) +
                                    "\nModel Name Length: 7\nModel Name: Model-7\n")),
        std::string::npos);
    EXPECT_NE(c.console.find(PlatformText("\nClan\nQuad Type\n")), std::string::npos);
    EXPECT_TRUE(EndsWith(c.console, PlatformText(std::string("Tonnage:75\n\n") + kMarkedFluff)));
    EXPECT_TRUE(StartsWith(c.mtf, PlatformText("Version:1.0\n" + d.mechName.substr(0, 255) +
                                               "\nModel-7\n\nConfig:Quad\nTechBase:Clan\n")));
    EXPECT_NE(c.mtf.find(PlatformText("Weapons:1\n1 CLMediumLaser, Center Torso\n\n")),
              std::string::npos);
    EXPECT_EQ(c.txt, PlatformText(kMarkedFluff));
}

TEST(LargeClaims, ARealBf2StringOf65520BytesKeeps255AndFindsEverythingBehindIt) {
    Design d = Marked();
    d.bf2String = Letters(65520, 'a');
    d.bf2Length = 0; // 65520 + 16 in 16 bits
    const std::string bytes = BuildHmp(d);

    const Reading r = ReadFromFile(bytes);
    EXPECT_EQ(std::string(r.design.bf2String), d.bf2String.substr(0, 255));
    ExpectMarkedFieldsFound(r.design);
    EXPECT_EQ(r.endPosition, static_cast<long>(bytes.size() - kFluffHeader - d.fluff.size()));

    const Conversion c = Convert(bytes);
    EXPECT_NE(c.console.find(PlatformText("BF2String: " + d.bf2String.substr(0, 255) +
                                          "\nClan\nQuad Type\nStandard Internal\n")),
              std::string::npos);
    EXPECT_TRUE(EndsWith(c.console, PlatformText(std::string("Tonnage:75\n\n") + kMarkedFluff)));
    EXPECT_NE(c.mtf.find(PlatformText("\nConfig:Quad\nTechBase:Clan\nEra:3067\nRules Level:3\n")),
              std::string::npos);
    EXPECT_NE(c.mtf.find(PlatformText("Weapons:1\n1 CLMediumLaser, Center Torso\n\n")),
              std::string::npos);
    EXPECT_EQ(c.txt, PlatformText(kMarkedFluff));
}

// Entry i of the many-weapons design, and the trace line and MTF row the rules give it.
struct ManyWeapons {
    static constexpr const char* kLocations[] = {"Left Arm",  "Left Torso",  "Left Leg",
                                                 "Right Arm", "Right Torso", "Right Leg",
                                                 "Head",      "Center Torso"};
    // These entries hold a real text of 65535 bytes; every other entry's text is empty.
    static bool HasLongText(int i) { return i == 0 || i == 255 || i == 256 || i == 65534; }
    static std::string Text(int i) {
        return HasLongText(i) ? Letters(kMaxClaim, static_cast<char>('A' + i % 5)) : "";
    }
    static std::uint16_t Count(int i) { return static_cast<std::uint16_t>(1 + i % 3); }

    static hmp_builder::Weapon Entry(int i) {
        hmp_builder::Weapon weapon =
            hmp_builder::MakeWeapon(Count(i), 56, static_cast<std::uint16_t>(1 + i % 8),
                                    static_cast<std::uint16_t>(i), Text(i));
        weapon.extra = 7;
        return weapon;
    }
    static std::string TraceLine(int i) {
        return "Weapon #" + std::to_string(i) + " : " + std::to_string(Count(i)) +
               " ISMediumLaser " + kLocations[i % 8] + " Ammo:" + std::to_string(i) + " ?7 " +
               Text(i) + "\n";
    }
    static std::string MtfRow(int i) {
        return std::to_string(Count(i)) + " ISMediumLaser, " + kLocations[i % 8] +
               (i == 0 ? "" : ", Ammo:" + std::to_string(i)) + "\n";
    }
};

TEST(LargeClaims, ARealWeaponCountOf65535ReadsEveryEntryAndKeeps256) {
    Design d;
    d.tonnage = 100;
    d.slots = hmp_builder::BipedSlots();
    d.fluff = "End.\r\n";
    for (int i = 0; i < kMaxClaim; ++i) d.weapons.push_back(ManyWeapons::Entry(i));
    const std::string bytes = BuildHmp(d);

    const Reading r = ReadFromFile(bytes);
    EXPECT_EQ(r.design.weaponCount, kMaxClaim);
    for (int i = 0; i < kMaxWeapons; ++i) {
        SCOPED_TRACE(i);
        const WeaponEntry& row = r.design.weapons[i];
        EXPECT_EQ(row.count, ManyWeapons::Count(i));
        EXPECT_EQ(row.typeCode, 56);
        EXPECT_EQ(row.locationCode, 1 + i % 8);
        EXPECT_EQ(row.ammo, i);
    }
    // The slot codes are found behind the last entry's text.
    EXPECT_EQ(r.design.criticalSlots[LeftArm][0], 1u);
    EXPECT_EQ(r.design.criticalSlots[CenterTorso][9], 15u);
    EXPECT_EQ(r.design.criticalSlots[Head][2], 14u);
    EXPECT_EQ(r.endPosition, static_cast<long>(bytes.size() - kFluffHeader - d.fluff.size()));

    std::string weaponLines;
    for (int i = 0; i < kMaxClaim; ++i) weaponLines += ManyWeapons::TraceLine(i);
    const std::string expectedTrace =
        "Number of Weapons: 65535\n" + weaponLines + "\nCritical Slots:\n\nLeft Arm:\nShoulder\n";
    EXPECT_EQ(Between(r.trace, "Number of Weapons:", "Upper Arm Actuator"),
              PlatformText(expectedTrace));

    const Conversion c = Convert(bytes);
    EXPECT_EQ(Between(c.console, "Number of Weapons:", "Upper Arm Actuator"),
              PlatformText(expectedTrace));
    EXPECT_TRUE(EndsWith(c.console, PlatformText(std::string("Tonnage:100\n\n") + kMarkedFluff)));
    std::string rows = "Weapons:256\n";
    for (int i = 0; i < kMaxWeapons; ++i) rows += ManyWeapons::MtfRow(i);
    EXPECT_EQ(Between(c.mtf, "Weapons:", "Right Arm:"),
              PlatformText(rows +
                           "\nLeft Arm:\nShoulder\nUpper Arm Actuator\n"
                           "Lower Arm Actuator\nHand Actuator\n" +
                           Repeat("-Empty-\n", 8) + "\n"));
    EXPECT_TRUE(EndsWith(c.mtf, PlatformText("Right Leg:\nHip\nUpper Leg Actuator\n"
                                             "Lower Leg Actuator\nFoot Actuator\n" +
                                             Repeat("-Empty-\n", 8) + "\n")));
    EXPECT_EQ(c.txt, PlatformText(kMarkedFluff));
}

} // namespace
