// The design that the output tests convert, with its console trace and MTF file as
// worked out by hand from the rules; its conversion in this process, and a run of the
// real program on it.
//
// Nothing here was captured from the program. Each slot section is written once and
// placed twice: the trace lists the locations in the file's order (LA LT LL RA RT RL
// HD CT), the MTF file in its own order (LA RA LT RT CT HD LL RL). A test states how
// its design differs from the Harrier and which lines that changes, so every expected
// text stays readable.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/convert_streams.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace outputs_fixture {

using hmp_builder::Design;
using hmp_builder::MakeWeapon;
using hmp_builder::Weapon;

// A 55-ton Inner Sphere biped in which every enumerated value has its text, with three
// weapons and a few slots that show the rear flag, a split weapon and counted ammunition.
inline Design Harrier() {
    Design d;
    d.version = "V4.00";
    d.designType = DesignModified;
    d.clanFactionFlags = {0x01, 0x00, 0x80}; // Spirit, User2
    d.isFactionFlags = {0x40, 0x00, 0x20};   // St.Ives, Marian
    d.tonnage = 55;
    d.mechName = "Harrier";
    d.modelName = "HRR-1A";
    d.era = 3025;
    d.rulesLevel = 1;
    d.cost = 4500000;
    d.bf2Values = {"12", "3\x97", "2\x97", "45", "06", "\x97"};
    d.bf2String = "AB";
    d.techBase = TechInnerSphere;
    d.config = ConfigBiped;
    d.structureType = StructureEndoSteel;
    d.engineRating = 275;
    d.engineType = EngineXl;
    d.walkMP = 5;
    d.jumpMP = 3;
    d.heatSinkCount = 11;
    d.heatSinkType = HeatSinkDouble;
    d.armorType = ArmorHeavyFf;
    d.armor = {11, 12, 13, 14, 15, 16, 9, 18}; // LA LT LL RA RT RL HD CT
    d.rearArmor = {4, 5, 6};                   // LT RT CT
    d.myomerType = MyomerMasc;
    Weapon lrm = MakeWeapon(2, 98, 10, 16, "LRM 15"); // ISLRM15, rear left torso
    lrm.extra = 7;
    Weapon unknown = MakeWeapon(1, 300, 0, 65535, ""); // in neither list, at no location
    unknown.extra = 65535;
    d.weapons = {MakeWeapon(1, 56, 4, 0, "Medium Laser"), lrm, unknown};
    d.slots = hmp_builder::BipedSlots();
    d.slots[LeftArm][11] = 9;                  // Heat Sink
    d.slots[LeftTorso] = {98, 98, 98, 498};    // ISLRM15 and its ammunition
    d.slots[LeftLeg][11] = 21;                 // Ferro-Fibrous
    d.slots[RightArm][4] = 56;                 // ISMediumLaser
    d.slots[RightArm][5] = 65 | kSplitBit;     // ISAC20, split
    d.slots[RightTorso] = {20, 20};            // Endo-Steel
    d.slots[RightLeg][11] = 11;                // Jump Jet
    d.slots[Head][3] = 479 | AmmoCount(200);   // ISMG Ammo, counted
    d.slots[CenterTorso][10] = 56 | kRearFlag; // ISMediumLaser, rear
    d.slots[CenterTorso][11] = kRearFlag;      // empty, whatever its flag
    d.unusedByte = 0xA5;                       // the bytes that mean nothing must show nowhere
    return d;
}

// `count` lines of an empty slot (code 0).
inline std::string EmptySlots(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "-Empty-\n";
    return lines;
}

// A location's section of twelve empty slots, as a truncated file gives it.
inline std::string EmptySection(const std::string& heading) {
    return heading + "\n" + EmptySlots(12) + "\n";
}

// The Harrier's slot sections: heading, twelve slot lines, blank line.
inline std::string LeftArmSection() {
    return "Left Arm:\nShoulder\nUpper Arm Actuator\nLower Arm Actuator\nHand Actuator\n" +
           EmptySlots(7) + "Heat Sink\n\n";
}
inline std::string LeftTorsoSection() {
    return "Left Torso:\nISLRM15\nISLRM15\nISLRM15\nISLRM15 Ammo\n" + EmptySlots(8) + "\n";
}
inline std::string LeftLegSection() {
    return "Left Leg:\nHip\nUpper Leg Actuator\nLower Leg Actuator\nFoot Actuator\n" +
           EmptySlots(7) + "Ferro-Fibrous\n\n";
}
inline std::string RightArmSection() {
    return "Right Arm:\nShoulder\nUpper Arm Actuator\nLower Arm Actuator\nHand Actuator\n"
           "ISMediumLaser\nISAC20 (Split)\n" +
           EmptySlots(6) + "\n";
}
inline std::string RightTorsoSection() {
    return "Right Torso:\nEndo-Steel\nEndo-Steel\n" + EmptySlots(10) + "\n";
}
inline std::string RightLegSection() {
    return "Right Leg:\nHip\nUpper Leg Actuator\nLower Leg Actuator\nFoot Actuator\n" +
           EmptySlots(7) + "Jump Jet\n\n";
}
inline std::string HeadSection() {
    return "Head:\nLife Support\nSensors\nCockpit\nISMG Ammo (200)\nSensors\nLife Support\n" +
           EmptySlots(6) + "\n";
}
inline std::string CenterTorsoSection() {
    return "Center Torso:\n"
           "Fusion Engine\nFusion Engine\nFusion Engine\nGyro\nGyro\nGyro\nGyro\n"
           "Fusion Engine\nFusion Engine\nFusion Engine\nISMediumLaser (R)\n-Empty-\n\n";
}

// Trace lines 1 to 26, up to the weapon count.
inline std::string HarrierTraceHead() {
    return std::string(R"(Version: V4.00
Modified Design
)") + "Clan Flags: Spirit User2 \n" + // the last name keeps its blank
           R"(IS Flags: St.Ives Marian
Name Length: 7
Mech Name: Harrier
Model Name Length: 6
Model Name: HRR-1A
Cost:4500000
Rules Level: 1
Year/Era: 3025
BF2: 12 3- 2- 45 06  -
BF2String: AB
Inner Sphere
Biped Type
Endo Steel
Engine Rating: 275
XL Engine
WalkMP: 5
JumpMP: 3
Heatsinks: 11
Double Sinks
Heavy FF Armor
Armor: LA:11 RA:14 LL:13 RL:16 LT:12 RT:15 CT:18 HD:9 LR:4 RR:5 CR:6
MASC
Number of Weapons: 3
)";
}

// One line per weapon entry; the third has an empty text, so its line ends in a blank.
inline std::string HarrierTraceWeapons() {
    return "Weapon #0 : 1 ISMediumLaser Right Arm Ammo:0 ?0 Medium Laser\n"
           "Weapon #1 : 2 ISLRM15 Left Torso (R) Ammo:16 ?7 LRM 15\n"
           "Weapon #2 : 1 UnknownWeaponType(0x12c) UnknownWeaponLoc(0x0) Ammo:65535 ?65535 \n";
}

// What standard error says of the Harrier, shown as `shownPath`, wherever it is read:
// its third weapon names neither its type nor its location.
inline std::string HarrierWarning(const std::string& shownPath) {
    return "vorlis: \"" + shownPath + "\": warning: 2 codes without a name\n";
}

// The trace that follows the path line: 143 lines and one per weapon.
inline std::string HarrierTrace() {
    return HarrierTraceHead() + HarrierTraceWeapons() + "\nCritical Slots:\n\n" + LeftArmSection() +
           LeftTorsoSection() + LeftLegSection() + RightArmSection() + RightTorsoSection() +
           RightLegSection() + HeadSection() + CenterTorsoSection() + "Tonnage:55\n\n";
}

// MTF steps 1 to 32.
inline std::string HarrierMtfHead() {
    return R"(Version:1.0
Harrier
HRR-1A

Config:Biped
TechBase:Inner Sphere
Era:3025
Rules Level:1

Mass:55
Engine:275 XL Engine
Structure:Endo Steel
Myomer:MASC

Heat Sinks:11 Double
Walk MP:5
Jump MP:3

Armor:Heavy FF Armor
LA Armor:11
RA Armor:14
LT Armor:12
RT Armor:15
CT Armor:18
HD Armor:9
LL Armor:13
RL Armor:16
RTL Armor:4
RTR Armor:5
RTC Armor:6

Weapons:3
)";
}

inline std::string HarrierMtfWeapons() {
    return R"(1 ISMediumLaser, Right Arm
2 ISLRM15, Left Torso (R), Ammo:16
1 UnknownWeaponType(0x12c), UnknownWeaponLoc(0x0), Ammo:65535
)";
}

// The MTF file: 145 lines and one per weapon.
inline std::string HarrierMtf() {
    return HarrierMtfHead() + HarrierMtfWeapons() + "\n" + LeftArmSection() + RightArmSection() +
           LeftTorsoSection() + RightTorsoSection() + CenterTorsoSection() + HeadSection() +
           LeftLegSection() + RightLegSection();
}

// Replaces the single occurrence of `from`; a test whose edit does not apply (or
// applies to more than one place) fails instead of comparing against the base text.
inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        ADD_FAILURE() << "not exactly once in the expected text: \"" << from << "\"";
        return;
    }
    text.replace(at, from.size(), to);
}

inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "not in the expected text: \"" << from << "\"";
    for (; at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The Harrier's item names when any tech base but 0 picks the Clan list. Codes 9, 11,
// 21 and the structural items read the same in both lists.
inline void UseClanNames(std::string& text) {
    ReplaceAll(text, "ISMediumLaser", "CLMediumLaser");   // 56, the same weapon
    ReplaceAll(text, "ISLRM15 Ammo", "CLLRM15 Ammo (0)"); // 498 is counted, count 0
    ReplaceAll(text, "ISLRM15", "CLSRM6 (OS)");           // 98 names another weapon
    ReplaceAll(text, "Endo-Steel", "Endo Steel");         // 20, spelt with a blank
    ReplaceAll(text, "ISMG Ammo (200)", "CLSRM2 Ammo");   // 479 is plain ammunition
    ReplaceAll(text, "ISAC20 (Split)", "CLGaussRifle");   // 65 has no split name
}

inline const char* const kHarrierFile = "HARRIER.HMP";

// What one conversion writes: the console (without the path line, which the batch
// prints before it opens anything), the MTF file, and the TXT file.
struct Outputs {
    std::string console;
    std::string mtf;
    bool txtExists;
    std::string txt;
};

// Converts `hmpBytes` in this process, through the conversion that the program runs
// once it has opened HARRIER.HMP and HARRIER.MTF, with "/t" when `fluff`. The files
// are real ones in a fresh directory, opened in the modes the program uses (text for
// the console and the outputs), so the bytes are those the program would write. With
// `mtfFails` the MTF stream takes no write at all (it is open for reading only), as
// on a full disk.
inline Outputs ConvertBytes(const std::string& hmpBytes, bool fluff = false,
                            bool mtfFails = false) {
    namespace fs = std::filesystem;
    test_files::TempDir dir;
    const fs::path hmpPath = dir.path / kHarrierFile;
    const fs::path consolePath = dir.path / "console";
    const fs::path mtfPath = dir.path / "HARRIER.MTF";
    const fs::path txtPath = dir.path / "HARRIER.TXT";
    test_files::WriteFile(hmpPath, hmpBytes);
    if (mtfFails) test_files::WriteFile(mtfPath, "");
    FileStream in(std::fopen(hmpPath.string().c_str(), "rb"));
    FileStream mtf(std::fopen(mtfPath.string().c_str(), mtfFails ? "r" : "w"));
    std::FILE* console = std::fopen(consolePath.string().c_str(), "w");
    if (!in.IsOpen() || !mtf.IsOpen() || console == nullptr) {
        ADD_FAILURE() << "the test's files could not be opened";
        if (console != nullptr) std::fclose(console);
        return {};
    }
    const std::string txtName = txtPath.string();
    const RunOptions options{.writeFluff = fluff};
    ConsoleSink sink{console};
    // A fresh TXT name: no file of the conversion's own.
    ConvertStreams({in, static_cast<long>(hmpBytes.size()), mtf, sink, options, txtName, {}});
    std::fclose(console);
    return {test_files::ReadFile(consolePath), test_files::ReadFile(mtfPath), fs::exists(txtPath),
            test_files::ReadFile(txtPath)};
}

inline Outputs Convert(const Design& design, bool fluff = false) {
    return ConvertBytes(hmp_builder::BuildHmp(design), fluff);
}

// The console of one conversion: `trace` and whatever follows it, as a text stream
// stores it.
inline std::string ConsoleOf(const std::string& trace) { return test_files::PlatformText(trace); }

// What the program adds around a conversion: its exit status and the path line.
struct ProgramOutputs : Outputs {
    int status;
};

// Runs the real program on `hmpBytes` as HARRIER.HMP in a fresh directory, with "/t"
// when `fluff`.
inline ProgramOutputs RunProgramOn(const std::string& hmpBytes, bool fluff = false) {
    test_files::TempDir dir;
    test_files::WriteFile(dir.path / kHarrierFile, hmpBytes);
    std::vector<std::string> args;
    if (fluff) args.push_back("/t");
    args.push_back(kHarrierFile);
    const test_files::RunResult run = test_files::RunVorlis(args, dir.path);
    const std::filesystem::path txt = dir.path / "HARRIER.TXT";
    return {{run.output, test_files::ReadFile(dir.path / "HARRIER.MTF"),
             std::filesystem::exists(txt), test_files::ReadFile(txt)},
            run.status};
}

// The program's console for one file: its path line, then `trace` and whatever follows.
inline std::string ProgramConsoleOf(const std::string& trace,
                                    const std::string& path = kHarrierFile) {
    return test_files::PlatformText("<" + path + ">\n" + trace);
}

// Line-end bytes in the 9 bytes before the fluff text would show if they were read as
// text.
inline const std::string kSkippedBytes = "\r.\r.\r.\r.\r";

// The Harrier with `fluff` as its fluff text, behind the `skipped` bytes.
inline Design WithFluff(const std::string& fluff, const std::string& skipped = kSkippedBytes) {
    Design design = Harrier();
    design.fluffHeader = skipped;
    design.fluff = fluff;
    return design;
}

// The Harrier's file with "Hello", a full stop, "World" and a CR LF pair that ends the
// file as its fluff text: the echo and the TXT file get the lines Hello and World.
inline std::string HelloWorldHmp() { return hmp_builder::BuildHmp(WithFluff("Hello.World\r\n")); }

} // namespace outputs_fixture
