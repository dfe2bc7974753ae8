// The console trace and the MTF file, compared byte for byte with texts worked out by
// hand (outputs_fixture.h holds the base design and its texts): the reader and the MTF
// writer each alone, most designs through the conversion of opened files in this
// process, and a few runs of the real program for what only it shows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hmp/design_reader.h"
#include "tests/support/outputs_fixture.h"
#include "writers/write_mtf.h"

namespace {

using namespace outputs_fixture;
using test_files::PlatformText;

std::ptrdiff_t CountLines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// The reader alone, its trace written to a stream the test passes in (a binary
// temporary file, so "\n" stays one byte).
TEST(Outputs, ReaderWritesTheTraceToTheStreamGiven) {
    std::FILE* in = test_files::StreamOf(hmp_builder::BuildHmp(Harrier()));
    std::FILE* trace = test_files::TempStream();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(trace, nullptr);
    MechDesign design{};
    ByteReader reader{in};
    ReadDesign(reader, design, trace);
    std::fclose(in);
    EXPECT_EQ(test_files::ContentOf(trace), HarrierTrace());
    std::fclose(trace);
}

// The MTF writer alone, from a record filled in here: all zeros, which every
// enumeration names, and a weapon count beyond the 256 rows that a design keeps.
TEST(Outputs, MtfWriterWritesTheRecordToTheStreamGiven) {
    MechDesign design{};
    std::strcpy(design.mechName, "Zero");
    std::strcpy(design.modelName, "Z-0");
    design.weaponCount = 300;
    std::string expected = R"(Version:1.0
Zero
Z-0

Config:Biped
TechBase:Inner Sphere
Era:0
Rules Level:0

Mass:0
Engine:0 Fusion Engine
Structure:Standard
Myomer:Standard

Heat Sinks:0 Single
Walk MP:0
Jump MP:0

Armor:Standard Armor
LA Armor:0
RA Armor:0
LT Armor:0
RT Armor:0
CT Armor:0
HD Armor:0
LL Armor:0
RL Armor:0
RTL Armor:0
RTR Armor:0
RTC Armor:0

Weapons:256
)";
    for (int row = 0; row < 256; ++row) expected += "0 -Empty-, UnknownWeaponLoc(0x0)\n";
    expected += "\n";
    for (const char* heading : {"Left Arm:", "Right Arm:", "Left Torso:", "Right Torso:",
                                "Center Torso:", "Head:", "Left Leg:", "Right Leg:"})
        expected += EmptySection(heading);

    std::FILE* mtf = test_files::TempStream();
    ASSERT_NE(mtf, nullptr);
    WriteMtf(mtf, design);
    EXPECT_EQ(test_files::ContentOf(mtf), expected);
    std::fclose(mtf);
}

// The one run of the real program on the whole Harrier: the path line, the status, no
// TXT file without "/t".
TEST(Outputs, FullDesignGivesEveryTraceLineAndEveryMtfLine) {
    const ProgramOutputs out = RunProgramOn(hmp_builder::BuildHmp(Harrier()));
    EXPECT_EQ(out.console, ProgramConsoleOf(HarrierTrace()));
    EXPECT_EQ(out.mtf, PlatformText(HarrierMtf()));
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(out.txtExists);
    // The line counts the rules give for a design whose values all have texts.
    EXPECT_EQ(CountLines(out.console), 1 + 143 + 3);
    EXPECT_EQ(CountLines(out.mtf), 145 + 3);
}

// A design without weapons: the count line is followed by the blank line at once.
TEST(Outputs, DesignWithoutWeapons) {
    Design design = Harrier();
    design.weapons.clear();
    std::string trace = HarrierTrace();
    ReplaceOnce(trace, "Number of Weapons: 3\n" + HarrierTraceWeapons() + "\nCritical",
                "Number of Weapons: 0\n\nCritical");
    std::string mtf = HarrierMtf();
    ReplaceOnce(mtf, "Weapons:3\n" + HarrierMtfWeapons() + "\n", "Weapons:0\n\n");

    const Outputs out = Convert(design);
    EXPECT_EQ(out.console, ConsoleOf(trace));
    EXPECT_EQ(out.mtf, PlatformText(mtf));
    EXPECT_EQ(CountLines(out.console), 143); // no path line: that is the batch's
    EXPECT_EQ(CountLines(out.mtf), 145);
}

struct Edit {
    std::string from;
    std::string to;
};

// The Harrier with one thing changed, and what that changes in the two outputs.
struct Variation {
    const char* what;
    void (*change)(Design&);
    std::vector<Edit> trace;
    std::vector<Edit> mtf;
    bool clanNames = false; // the names come from the Clan list
};

void ExpectVariation(const Variation& v) {
    SCOPED_TRACE(v.what);
    Design design = Harrier();
    v.change(design);
    std::string trace = HarrierTrace();
    std::string mtf = HarrierMtf();
    for (const Edit& edit : v.trace) ReplaceOnce(trace, edit.from, edit.to);
    for (const Edit& edit : v.mtf) ReplaceOnce(mtf, edit.from, edit.to);
    if (v.clanNames) {
        UseClanNames(trace);
        UseClanNames(mtf);
    }
    const Outputs out = Convert(design);
    EXPECT_EQ(out.console, ConsoleOf(trace));
    EXPECT_EQ(out.mtf, PlatformText(mtf));
}

// Every listed value of every enumeration, in the trace line and in the MTF line.
TEST(Outputs, EveryEnumeratedValueHasItsTexts) {
    const Variation cases[] = {
        {"design type 1",
         [](Design& d) { d.designType = 1; },
         {{"Modified Design\n", "Standard Design\n"}},
         {}},
        {"design type 3",
         [](Design& d) { d.designType = 3; },
         {{"Modified Design\n", "Custom Design\n"}},
         {}},
        {"Clan tech base",
         [](Design& d) { d.techBase = TechClan; },
         {{"Inner Sphere\n", "Clan\n"}},
         {{"TechBase:Inner Sphere\n", "TechBase:Clan\n"}},
         true},
        // There is no Mixed line in the MTF file.
        {"Mixed tech base",
         [](Design& d) { d.techBase = TechMixed; },
         {{"Inner Sphere\n", "Mixed\n"}},
         {{"TechBase:Inner Sphere\n", "TechBase:Clan\n"}},
         true},
        {"config 1",
         [](Design& d) { d.config = 1; },
         {{"Biped Type\n", "Quad Type\n"}},
         {{"Config:Biped\n", "Config:Quad\n"}}},
        {"config 2",
         [](Design& d) { d.config = 2; },
         {{"Biped Type\n", "LAM Type\n"}},
         {{"Config:Biped\n", "Config:LAM\n"}}},
        {"config 3",
         [](Design& d) { d.config = 3; },
         {{"Biped Type\n", "Armless Type\n"}},
         {{"Config:Biped\n", "Config:Armless\n"}}},
        // The Omnimech values have an MTF line but no trace line.
        {"config 10",
         [](Design& d) { d.config = 10; },
         {{"Biped Type\n", ""}},
         {{"Config:Biped\n", "Config:Biped Omnimech\n"}}},
        {"config 11",
         [](Design& d) { d.config = 11; },
         {{"Biped Type\n", ""}},
         {{"Config:Biped\n", "Config:Quad Omnimech\n"}}},
        {"structure 0",
         [](Design& d) { d.structureType = 0; },
         {{"Endo Steel\n", "Standard Internal\n"}},
         {{"Structure:Endo Steel\n", "Structure:Standard\n"}}},
        {"structure 2",
         [](Design& d) { d.structureType = 2; },
         {{"Endo Steel\n", "Composite IS\n"}},
         {{"Structure:Endo Steel\n", "Structure:Composite\n"}}},
        {"structure 3",
         [](Design& d) { d.structureType = 3; },
         {{"Endo Steel\n", "Reinforced IS\n"}},
         {{"Structure:Endo Steel\n", "Structure:Reinforced\n"}}},
        {"structure 4",
         [](Design& d) { d.structureType = 4; },
         {{"Endo Steel\n", "Utility Mech IS\n"}},
         {{"Structure:Endo Steel\n", "Structure:Utility Mech\n"}}},
        {"engine 0",
         [](Design& d) { d.engineType = 0; },
         {{"\nXL Engine\n", "\nFusion Engine\n"}},
         {{"Engine:275 XL Engine\n", "Engine:275 Fusion Engine\n"}}},
        {"engine 2",
         [](Design& d) { d.engineType = 2; },
         {{"\nXL Engine\n", "\nXXL Engine\n"}},
         {{"Engine:275 XL Engine\n", "Engine:275 XXL Engine\n"}}},
        {"engine 3",
         [](Design& d) { d.engineType = 3; },
         {{"\nXL Engine\n", "\nCompact Engine\n"}},
         {{"Engine:275 XL Engine\n", "Engine:275 Compact Engine\n"}}},
        {"engine 4",
         [](Design& d) { d.engineType = 4; },
         {{"\nXL Engine\n", "\nI.C.E. Engine\n"}},
         {{"Engine:275 XL Engine\n", "Engine:275 I.C.E. Engine\n"}}},
        {"heat sinks 0",
         [](Design& d) { d.heatSinkType = 0; },
         {{"Double Sinks\n", "Single Sinks\n"}},
         {{"Heat Sinks:11 Double\n", "Heat Sinks:11 Single\n"}}},
        {"heat sinks 2, Inner Sphere",
         [](Design& d) { d.heatSinkType = 2; },
         {{"Double Sinks\n", "Compact Sinks\n"}},
         {{"Heat Sinks:11 Double\n", "Heat Sinks:11 Compact\n"}}},
        {"heat sinks 2, Clan",
         [](Design& d) {
             d.heatSinkType = 2;
             d.techBase = TechClan;
         },
         {{"Inner Sphere\n", "Clan\n"}, {"Double Sinks\n", "Laser Sinks\n"}},
         {{"TechBase:Inner Sphere\n", "TechBase:Clan\n"},
          {"Heat Sinks:11 Double\n", "Heat Sinks:11 Laser\n"}},
         true},
        {"armor 0",
         [](Design& d) { d.armorType = 0; },
         {{"Heavy FF Armor\n", "Standard Armor\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Standard Armor\n"}}},
        {"armor 1",
         [](Design& d) { d.armorType = 1; },
         {{"Heavy FF Armor\n", "Ferro-Fibrous\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Ferro-Fibrous\n"}}},
        {"armor 2",
         [](Design& d) { d.armorType = 2; },
         {{"Heavy FF Armor\n", "Stealth Armor\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Stealth Armor\n"}}},
        {"armor 3",
         [](Design& d) { d.armorType = 3; },
         {{"Heavy FF Armor\n", "Reactive Armor\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Reactive Armor\n"}}},
        {"armor 4",
         [](Design& d) { d.armorType = 4; },
         {{"Heavy FF Armor\n", "Laser Reflec Armor\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Laser Reflec Armor\n"}}},
        {"armor 5",
         [](Design& d) { d.armorType = 5; },
         {{"Heavy FF Armor\n", "Hardened Armor\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Hardened Armor\n"}}},
        {"armor 6",
         [](Design& d) { d.armorType = 6; },
         {{"Heavy FF Armor\n", "Light FF Armor\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Light FF Armor\n"}}},
        {"armor 8",
         [](Design& d) { d.armorType = 8; },
         {{"Heavy FF Armor\n", "Patchwork Armor\n"}},
         {{"Armor:Heavy FF Armor\n", "Armor:Patchwork Armor\n"}}},
        {"myomer 0",
         [](Design& d) { d.myomerType = 0; },
         {{"\nMASC\n", "\nStandard Myomer\n"}},
         {{"Myomer:MASC\n", "Myomer:Standard\n"}}},
        {"myomer 1",
         [](Design& d) { d.myomerType = 1; },
         {{"\nMASC\n", "\nTriple-Strength Myomer\n"}},
         {{"Myomer:MASC\n", "Myomer:Triple-Strength\n"}}},
    };
    for (const Variation& v : cases) ExpectVariation(v);
}

// A value that its table lacks: the trace leaves its line out; the MTF file leaves out
// a whole line (config, structure) or ends the line that the prefix began, so that the
// next field keeps its own line.
TEST(Outputs, ValuesWithoutTextEndTheirLines) {
    const Variation cases[] = {
        {"design type 0", [](Design& d) { d.designType = 0; }, {{"Modified Design\n", ""}}, {}},
        {"design type 4", [](Design& d) { d.designType = 4; }, {{"Modified Design\n", ""}}, {}},
        {"config 4",
         [](Design& d) { d.config = 4; },
         {{"Biped Type\n", ""}},
         {{"Config:Biped\n", ""}}},
        {"config 12",
         [](Design& d) { d.config = 12; },
         {{"Biped Type\n", ""}},
         {{"Config:Biped\n", ""}}},
        {"structure 5",
         [](Design& d) { d.structureType = 5; },
         {{"Endo Steel\n", ""}},
         {{"Structure:Endo Steel\n", ""}}},
        {"engine 5",
         [](Design& d) { d.engineType = 5; },
         {{"\nXL Engine\n", "\n"}},
         {{"Engine:275 XL Engine\n", "Engine:275 \n"}}},
        // The blank line of the chassis block still follows the bare "Myomer:".
        {"myomer 3",
         [](Design& d) { d.myomerType = 3; },
         {{"\nMASC\n", "\n"}},
         {{"Myomer:MASC\n\n", "Myomer:\n\n"}}},
        {"armor 9",
         [](Design& d) { d.armorType = 9; },
         {{"Heavy FF Armor\n", ""}},
         {{"Armor:Heavy FF Armor\n", "Armor:\n"}}},
        {"heat sinks 3",
         [](Design& d) { d.heatSinkType = 3; },
         {{"Double Sinks\n", ""}},
         {{"Heat Sinks:11 Double\n", "Heat Sinks:11 \n"}}},
        // Type 2 means nothing to a Mixed design.
        {"heat sinks 2, Mixed",
         [](Design& d) {
             d.heatSinkType = 2;
             d.techBase = TechMixed;
         },
         {{"Inner Sphere\n", "Mixed\n"}, {"Double Sinks\n", ""}},
         {{"TechBase:Inner Sphere\n", "TechBase:Clan\n"},
          {"Heat Sinks:11 Double\n", "Heat Sinks:11 \n"}},
         true},
        // Tech base 3 has no line, takes the Clan list, and gives type 2 no text.
        {"tech base 3, heat sinks 2",
         [](Design& d) {
             d.techBase = 3;
             d.heatSinkType = 2;
         },
         {{"Inner Sphere\n", ""}, {"Double Sinks\n", ""}},
         {{"TechBase:Inner Sphere\n", "TechBase:Clan\n"},
          {"Heat Sinks:11 Double\n", "Heat Sinks:11 \n"}},
         true},
        // Everything missing at once: the lines left stay in their order.
        {"all six at once",
         [](Design& d) {
             d.config = 4;
             d.structureType = 5;
             d.engineType = 5;
             d.myomerType = 3;
             d.techBase = TechMixed;
             d.heatSinkType = 2;
             d.armorType = 9;
         },
         {{"Inner Sphere\nBiped Type\nEndo Steel\n", "Mixed\n"},
          {"\nXL Engine\n", "\n"},
          {"Double Sinks\nHeavy FF Armor\n", ""},
          {"\nMASC\n", "\n"}},
         {{"\nConfig:Biped\nTechBase:Inner Sphere\n", "\nTechBase:Clan\n"},
          {"Engine:275 XL Engine\nStructure:Endo Steel\nMyomer:MASC\n\n"
           "Heat Sinks:11 Double\n",
           "Engine:275 \nMyomer:\n\nHeat Sinks:11 \n"},
          {"Armor:Heavy FF Armor\n", "Armor:\n"}},
         true},
    };
    for (const Variation& v : cases) ExpectVariation(v);
}

TEST(Outputs, NumbersAndNames) {
    const Variation cases[] = {
        // Only the cost is signed; every 16-bit field shows 0 to 65535.
        {"largest numbers",
         [](Design& d) {
             d.cost = -1;
             d.tonnage = 65535;
             d.era = 65535;
             d.rulesLevel = 65535;
             d.engineRating = 65535;
             d.walkMP = 65535;
             d.jumpMP = 65535;
             d.heatSinkCount = 65535;
             d.armor[LeftArm] = 65535;
             d.rearArmor[2] = 65535;
             d.weapons[0].count = 65535;
         },
         {{"Cost:4500000\n", "Cost:-1\n"},
          {"Rules Level: 1\n", "Rules Level: 65535\n"},
          {"Year/Era: 3025\n", "Year/Era: 65535\n"},
          {"Engine Rating: 275\n", "Engine Rating: 65535\n"},
          {"WalkMP: 5\nJumpMP: 3\nHeatsinks: 11\n",
           "WalkMP: 65535\nJumpMP: 65535\nHeatsinks: 65535\n"},
          {"Armor: LA:11 ", "Armor: LA:65535 "},
          {" CR:6\n", " CR:65535\n"},
          {"Weapon #0 : 1 ", "Weapon #0 : 65535 "},
          {"Tonnage:55\n", "Tonnage:65535\n"}},
         {{"Era:3025\nRules Level:1\n", "Era:65535\nRules Level:65535\n"},
          {"Mass:55\nEngine:275 ", "Mass:65535\nEngine:65535 "},
          {"Heat Sinks:11 Double\nWalk MP:5\nJump MP:3\n",
           "Heat Sinks:65535 Double\nWalk MP:65535\nJump MP:65535\n"},
          {"LA Armor:11\n", "LA Armor:65535\n"},
          {"RTC Armor:6\n", "RTC Armor:65535\n"},
          {"1 ISMediumLaser, Right Arm\n", "65535 ISMediumLaser, Right Arm\n"}}},
        {"lowest cost",
         [](Design& d) { d.cost = INT32_MIN; },
         {{"Cost:4500000\n", "Cost:-2147483648\n"}},
         {}},
        // An empty name keeps its line, and the trace its blank after the colon.
        {"empty names",
         [](Design& d) {
             d.mechName = "";
             d.modelName = "";
         },
         {{"Name Length: 7\nMech Name: Harrier\nModel Name Length: 6\nModel Name: HRR-1A\n",
           "Name Length: 0\nMech Name: \nModel Name Length: 0\nModel Name: \n"}},
         {{"Version:1.0\nHarrier\nHRR-1A\n\n", "Version:1.0\n\n\n\n"}}},
        // A name is shown up to its first zero byte; its length line counts every byte.
        {"names with a zero byte",
         [](Design& d) {
             d.mechName = std::string("Harr\0ier", 8);
             d.modelName = std::string("\0HRR-1A", 7);
         },
         {{"Name Length: 7\nMech Name: Harrier\nModel Name Length: 6\nModel Name: HRR-1A\n",
           "Name Length: 8\nMech Name: Harr\nModel Name Length: 7\nModel Name: \n"}},
         {{"Version:1.0\nHarrier\nHRR-1A\n\n", "Version:1.0\nHarr\n\n\n"}}},
        {"no faction flags",
         [](Design& d) {
             d.clanFactionFlags = {};
             d.isFactionFlags = {};
         },
         {{"Clan Flags: Spirit User2 \nIS Flags: St.Ives Marian\n", "Clan Flags: \nIS Flags: \n"}},
         {}},
        {"bytes in the unused places", [](Design& d) { d.unusedByte = 0x00; }, {}, {}},
        {"another version text",
         [](Design& d) { d.version = "V5.10"; },
         {{"Version: V4.00\n", "Version: V5.10\n"}},
         {}},
    };
    for (const Variation& v : cases) ExpectVariation(v);
}

// A weapon entry's text is traced whole up to its first zero byte, however long, and
// the codes behind it are read from where its stored length puts them.
TEST(Outputs, WeaponTextsAreTracedWholeUpToTheirFirstZeroByte) {
    std::string longText;
    for (int i = 0; longText.size() < 5000; ++i)
        longText += "entry text " + std::to_string(i) + ";";
    const std::string beforeZero(2000, 'a');
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"256 bytes", std::string(255, 'x') + "y", std::string(255, 'x') + "y"},
        {"5000 bytes", longText, longText},
        {"a zero byte early", std::string("Medium\0Laser", 12), "Medium"},
        {"a zero byte late", beforeZero + std::string(1, '\0') + std::string(3000, 'b'),
         beforeZero},
        {"a zero byte first", std::string("\0Laser", 6), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Design design = Harrier();
        design.weapons[0].text = c.text;
        std::string trace = HarrierTrace();
        ReplaceOnce(trace, "?0 Medium Laser\n", "?0 " + c.shown + "\n");
        const Outputs out = Convert(design);
        EXPECT_EQ(out.console, ConsoleOf(trace));
        EXPECT_EQ(out.mtf, PlatformText(HarrierMtf()));
    }
}

// Every entry is read and traced with its index; the design keeps 256 rows, and the
// MTF file says how many rows it holds.
TEST(Outputs, MoreThan256WeaponEntries) {
    Design design = Harrier();
    design.weapons.clear();
    std::string traceWeapons;
    std::string mtfRows;
    for (int i = 0; i < 258; ++i) {
        // Rows 256 and 257 hold another weapon, so that a row kept too many would show.
        const bool kept = i < 256;
        const std::uint16_t count = static_cast<std::uint16_t>(i + 1);
        design.weapons.push_back(MakeWeapon(count, kept ? 56 : 58, kept ? 4 : 2, 0, "w"));
        traceWeapons += "Weapon #" + std::to_string(i) + " : " + std::to_string(i + 1) +
                        (kept ? " ISMediumLaser Right Arm" : " ISPPC Left Torso") +
                        " Ammo:0 ?0 w\n";
        if (kept) mtfRows += std::to_string(i + 1) + " ISMediumLaser, Right Arm\n";
    }
    std::string trace = HarrierTrace();
    ReplaceOnce(trace, "Number of Weapons: 3\n" + HarrierTraceWeapons(),
                "Number of Weapons: 258\n" + traceWeapons);
    std::string mtf = HarrierMtf();
    ReplaceOnce(mtf, "Weapons:3\n" + HarrierMtfWeapons(), "Weapons:256\n" + mtfRows);

    const Outputs out = Convert(design);
    EXPECT_EQ(out.console, ConsoleOf(trace));
    EXPECT_EQ(out.mtf, PlatformText(mtf));
}

// A file cut off inside its weapon entries: the missing bytes read as zero, the count
// read before the cut still counts, and both outputs are complete.
TEST(Outputs, TruncatedFileGivesCompleteOutputs) {
    const Design design = Harrier();
    Design upToFirstWeapon = design;
    upToFirstWeapon.weapons.resize(1);
    upToFirstWeapon.weaponCount = 3;
    // The whole file less the slot codes and the fluff header: everything up to the end
    // of the first entry, which both files share.
    const std::size_t firstEntryEnd = hmp_builder::BuildHmp(upToFirstWeapon).size() - 384 - 9;
    // Keep the count and type code of the second entry (2 and 98), and nothing after.
    const std::string bytes = hmp_builder::BuildHmp(design).substr(0, firstEntryEnd + 4);

    std::string trace = HarrierTraceHead() +
                        "Weapon #0 : 1 ISMediumLaser Right Arm Ammo:0 ?0 Medium Laser\n"
                        "Weapon #1 : 2 ISLRM15 UnknownWeaponLoc(0x0) Ammo:0 ?0 \n"
                        "Weapon #2 : 0 -Empty- UnknownWeaponLoc(0x0) Ammo:0 ?0 \n"
                        "\nCritical Slots:\n\n";
    for (const char* heading : {"Left Arm:", "Left Torso:", "Left Leg:", "Right Arm:",
                                "Right Torso:", "Right Leg:", "Head:", "Center Torso:"})
        trace += EmptySection(heading);
    trace += "Tonnage:55\n\n";

    std::string mtf = HarrierMtfHead() + "1 ISMediumLaser, Right Arm\n"
                                         "2 ISLRM15, UnknownWeaponLoc(0x0)\n"
                                         "0 -Empty-, UnknownWeaponLoc(0x0)\n"
                                         "\n";
    for (const char* heading : {"Left Arm:", "Right Arm:", "Left Torso:", "Right Torso:",
                                "Center Torso:", "Head:", "Left Leg:", "Right Leg:"})
        mtf += EmptySection(heading);

    const ProgramOutputs out = RunProgramOn(bytes);
    EXPECT_EQ(out.console, ProgramConsoleOf(trace));
    EXPECT_EQ(out.mtf, PlatformText(mtf));
    EXPECT_EQ(out.status, 0);
}

// Each file's names follow its own tech base, also when a Clan file comes first.
TEST(Outputs, BatchOfTwoTechBases) {
    test_files::TempDir dir;
    Design clan = Harrier();
    clan.techBase = TechClan;
    test_files::WriteFile(dir.path / "A.HMP", hmp_builder::BuildHmp(clan));
    test_files::WriteFile(dir.path / "B.HMP", hmp_builder::BuildHmp(Harrier()));

    std::string clanTrace = HarrierTrace();
    ReplaceOnce(clanTrace, "Inner Sphere\n", "Clan\n");
    UseClanNames(clanTrace);
    std::string clanMtf = HarrierMtf();
    ReplaceOnce(clanMtf, "TechBase:Inner Sphere\n", "TechBase:Clan\n");
    UseClanNames(clanMtf);

    // Named one by one, so that the order is the same on every platform's search.
    const test_files::RunResult run = test_files::RunVorlis({"A.HMP", "B.HMP"}, dir.path);
    EXPECT_EQ(run.output,
              ProgramConsoleOf(clanTrace, "A.HMP") + ProgramConsoleOf(HarrierTrace(), "B.HMP"));
    EXPECT_EQ(test_files::ReadFile(dir.path / "A.MTF"), PlatformText(clanMtf));
    EXPECT_EQ(test_files::ReadFile(dir.path / "B.MTF"), PlatformText(HarrierMtf()));
    EXPECT_EQ(run.status, 0);
}

// One bundled example, checked line by line by hand against its values in
// examples/make_examples.cpp: an Inner Sphere quad with a split autocannon.
TEST(Outputs, BulwarkExampleMtf) {
    const std::string expected = R"(Version:1.0
Bulwark
BLW-2Q

Config:Quad
TechBase:Inner Sphere
Era:3039
Rules Level:1

Mass:80
Engine:240 Fusion Engine
Structure:Standard
Myomer:Standard

Heat Sinks:14 Single
Walk MP:3
Jump MP:0

Armor:Standard Armor
LA Armor:30
RA Armor:30
LT Armor:28
RT Armor:28
CT Armor:36
HD Armor:9
LL Armor:30
RL Armor:30
RTL Armor:8
RTR Armor:8
RTC Armor:12

Weapons:3
1 ISAC20, Right Torso, Ammo:10
1 ISPPC, Left Torso
2 ISSmallLaser, Head

Left Arm:
Hip
Upper Leg Actuator
Lower Leg Actuator
Foot Actuator
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-

Right Arm:
Hip
Upper Leg Actuator
Lower Leg Actuator
Foot Actuator
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-

Left Torso:
ISPPC
ISPPC
ISPPC
Heat Sink
Heat Sink
Heat Sink
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-

Right Torso:
ISAC20
ISAC20
ISAC20
ISAC20
ISAC20
ISAC20
ISAC20
ISAC20 Ammo
ISAC20 Ammo
Heat Sink
Heat Sink
-Empty-

Center Torso:
Fusion Engine
Fusion Engine
Fusion Engine
Gyro
Gyro
Gyro
Gyro
Fusion Engine
Fusion Engine
Fusion Engine
ISAC20 (Split)
ISAC20 (Split)

Head:
Life Support
Sensors
Cockpit
ISSmallLaser
Sensors
ISSmallLaser
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-

Left Leg:
Hip
Upper Leg Actuator
Lower Leg Actuator
Foot Actuator
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-

Right Leg:
Hip
Upper Leg Actuator
Lower Leg Actuator
Foot Actuator
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-
-Empty-

)";
    test_files::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(VORLIS_EXAMPLES_DIR) / "BULWARK.HMP",
                               dir.path / "BULWARK.HMP");
    const test_files::RunResult run = test_files::RunVorlis({"BULWARK.HMP"}, dir.path);
    EXPECT_EQ(test_files::ReadFile(dir.path / "BULWARK.MTF"), PlatformText(expected));
    EXPECT_EQ(run.status, 0);
}

} // namespace
