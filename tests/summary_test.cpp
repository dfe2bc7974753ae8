// The summary of a design as a line of JSON: every value of the record under its name,
// the texts of the tables, the armor, weapons and slots in the MTF file's location
// order, and the design's texts escaped and taken as Windows-1252. The expected lines
// are written out by hand from the builder's fields.

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "hmp/design_reader.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"
#include "writers/write_summary.h"

namespace {

using hmp_builder::BuildHmp;
using hmp_builder::Design;
using hmp_builder::MakeWeapon;
using test_files::ContentOf;
using test_files::StreamOf;

// Sends the bytes through ReadDesign before WriteSummaryJson, so an expected text in these tests
// depends on the reader as well as on the writer. What ReadDesign writes to its trace stream is
// closed unread.
std::string SummaryOf(const std::string& bytes) {
    const auto design = std::make_unique<MechDesign>();
    std::FILE* in = StreamOf(bytes);
    std::FILE* trace = test_files::TempStream();
    ByteReader reader{in};
    ReadDesign(reader, *design, trace);
    std::fclose(trace);
    std::fclose(in);
    std::FILE* out = test_files::TempStream();
    WriteSummaryJson(out, *design);
    std::string json = ContentOf(out);
    std::fclose(out);
    return json;
}

// Calls PutJsonString alone, so that single bytes can be tried without building a design around
// them. The text is a C string and ends at its first zero byte, so a zero byte can't be tried this
// way.
std::string JsonStringOf(const char* text) {
    std::FILE* out = test_files::TempStream();
    PutJsonString(out, text);
    std::string json = ContentOf(out);
    std::fclose(out);
    return json;
}

// Twelve "-Empty-" slots but for the first ones given.
std::string SlotItems(std::initializer_list<const char*> first) {
    std::string items = "[";
    int slot = 0;
    // The old value of slot decides on the comma: it is 0 for the first name, which gets none, and
    // 1 or more for the later ones. Names go in unescaped, so pass only ones that need no
    // escaping.
    for (const char* name : first) items += (slot++ ? ",\"" : "\"") + std::string(name) + "\"";
    // Carries on from the count the names left. With no names slot is still 0, so the first filler
    // is the one without a comma; after two names ten fillers follow, each with one.
    for (; slot < kSlotsPerLocation; ++slot) items += slot ? ",\"-Empty-\"" : "\"-Empty-\"";
    return items + "]";
}

// The whole line is compared, so the order of the keys, the punctuation and the final newline are
// fixed along with the values. A key added to the summary or moved within it has to be changed
// here too.
TEST(SummaryJson, EveryValueOfAnInnerSphereBipedUnderItsName) {
    Design d;
    d.tonnage = 45;
    d.mechName = "Sentry";
    d.modelName = "SNT-2B";
    d.era = 3039;
    d.rulesLevel = 1;
    d.cost = 4321000;
    d.techBase = TechInnerSphere;
    d.config = ConfigBiped;
    d.structureType = StructureEndoSteel;
    d.engineRating = 225;
    d.engineType = EngineXl;
    d.walkMP = 5;
    d.jumpMP = 3;
    d.heatSinkCount = 12;
    d.heatSinkType = HeatSinkDouble;
    d.armorType = ArmorFerroFibrous;
    // File order: LA, LT, LL, RA, RT, RL, HD, CT; rear LT, RT, CT.
    d.armor = {11, 12, 13, 14, 15, 16, 9, 20};
    d.rearArmor = {4, 5, 6};
    d.myomerType = MyomerMasc;
    // The second weapon's 200 shows up as its "ammo", while its name reads "ISMG Ammo (0)": the
    // number in a name comes from the code itself, and a bare 479 carries none.
    d.weapons = {MakeWeapon(2, 56, 4, 0, "Arm lasers"), MakeWeapon(1, 479, 8, 200, "")};
    d.slots[RightArm][0] = 1;                 // Shoulder
    d.slots[RightArm][1] = 56;                // ISMediumLaser
    d.slots[CenterTorso][0] = 56 | kRearFlag; // ISMediumLaser (R)
    // Here the count is part of the slot's code, so the expected item is "ISMG Ammo (100)".
    d.slots[LeftTorso][0] = 479 | AmmoCount(100);

    // Armor total: 11+12+13+14+15+16+9+20 front, 4+5+6 rear = 110 + 15 = 125.
    const std::string expected =
        "{\"chassis\":\"Sentry\",\"model\":\"SNT-2B\",\"mass\":45,\"techBase\":\"Inner Sphere\","
        "\"era\":3039,\"rulesLevel\":1,\"config\":\"Biped\",\"engineRating\":225,"
        "\"engineType\":\"XL Engine\",\"structure\":\"Endo Steel\",\"myomer\":\"MASC\","
        "\"walkMP\":5,\"jumpMP\":3,\"heatSinks\":12,\"heatSinkType\":\"Double\","
        "\"armorType\":\"Ferro-Fibrous\",\"armor\":["
        "{\"location\":\"Left Arm\",\"front\":11},{\"location\":\"Right Arm\",\"front\":14},"
        "{\"location\":\"Left Torso\",\"front\":12,\"rear\":4},"
        "{\"location\":\"Right Torso\",\"front\":15,\"rear\":5},"
        "{\"location\":\"Center Torso\",\"front\":20,\"rear\":6},"
        "{\"location\":\"Head\",\"front\":9},{\"location\":\"Left Leg\",\"front\":13},"
        "{\"location\":\"Right Leg\",\"front\":16}],\"armorTotal\":125,"
        "\"weaponCount\":2,\"storedWeaponCount\":2,\"weapons\":["
        "{\"count\":2,\"name\":\"ISMediumLaser\",\"location\":\"Right Arm\",\"ammo\":0,"
        "\"extra\":0,\"text\":\"Arm lasers\"},"
        "{\"count\":1,\"name\":\"ISMG Ammo (0)\",\"location\":\"Center Torso\",\"ammo\":200,"
        "\"extra\":0,\"text\":\"\"}],"
        "\"slots\":[{\"location\":\"Left Arm\",\"items\":" +
        SlotItems({}) + "},{\"location\":\"Right Arm\",\"items\":" +
        SlotItems({"Shoulder", "ISMediumLaser"}) + "},{\"location\":\"Left Torso\",\"items\":" +
        SlotItems({"ISMG Ammo (100)"}) + "},{\"location\":\"Right Torso\",\"items\":" +
        SlotItems({}) + "},{\"location\":\"Center Torso\",\"items\":" +
        SlotItems({"ISMediumLaser (R)"}) + "},{\"location\":\"Head\",\"items\":" + SlotItems({}) +
        "},{\"location\":\"Left Leg\",\"items\":" + SlotItems({}) +
        "},{\"location\":\"Right Leg\",\"items\":" + SlotItems({}) +
        "}],\"cost\":4321000,\"unnamedCodes\":0}\n";
    EXPECT_EQ(SummaryOf(BuildHmp(d)), expected);
}

// The parts of a line from its value's name up to the next one.
std::string Field(const std::string& json, const std::string& name) {
    // The quotes and the colon belong to the key, so "name" can't match inside a longer name. The
    // first match wins: "location" gives the first armor entry and "name" the first weapon, so
    // later ones need a search of the whole line.
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return "(missing)";
    std::size_t end = at + key.size();
    int depth = 0;
    bool inString = false;
    // Walks to the comma or closing bracket that ends the value, passing over those inside strings
    // or nested lists. In "cost":-5,"unnamedCodes" it stops at the comma and gives -5.
    for (; end < json.size(); ++end) {
        const char c = json[end];
        if (inString) {
            // Skips the character after a backslash, so the escaped quotes around One in the
            // chassis test don't end the string early.
            if (c == '\\') ++end;
            else if (c == '"') inString = false;
            continue;
        }
        // In the closing bracket's case depth is compared before it is lowered. At depth 0 the
        // bracket belongs to the enclosing object and ends the value, as the last brace does after
        // unnamedCodes; at 1 or more it only closes a nested list or object.
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if ((c == ']' || c == '}') && depth-- == 0) break;
        else if (c == ',' && depth == 0) break;
    }
    return json.substr(at + key.size(), end - at - key.size());
}

// Code 56 and HeatSinkCompactOrLaser depend on the tech base for their texts: the same 56 is
// ISMediumLaser in the Inner Sphere design above and CLMediumLaser here.
TEST(SummaryJson, ClanQuadWithNegativeCostAndTheClansNames) {
    Design d;
    d.techBase = TechClan;
    d.config = ConfigQuadOmnimech;
    d.heatSinkType = HeatSinkCompactOrLaser; // a Laser sink for the Clans
    d.cost = -5;
    d.weapons = {MakeWeapon(1, 56, 10, 0, "")}; // code 10: the Left Torso (2) plus 8, its rear
    const std::string json = SummaryOf(BuildHmp(d));
    EXPECT_EQ(Field(json, "techBase"), "\"Clan\"");
    EXPECT_EQ(Field(json, "config"), "\"Quad Omnimech\"");
    EXPECT_EQ(Field(json, "heatSinkType"), "\"Laser\"");
    EXPECT_EQ(Field(json, "cost"), "-5");
    EXPECT_EQ(Field(json, "name"), "\"CLMediumLaser\"");
    EXPECT_EQ(Field(json, "location"), "\"Left Arm\""); // the armor's first location
    EXPECT_NE(json.find("\"location\":\"Left Torso (R)\""), std::string::npos);
}

// Seven fields become null, yet unnamedCodes is 2: that matches the weapon's type and its
// location, which get placeholder texts with the code in hex instead of null.
TEST(SummaryJson, ValuesWithoutATextAreNullAndUnnamedCodesCounted) {
    Design d;
    d.techBase = 7;
    d.config = 9;
    d.engineType = 40;
    d.structureType = 41;
    d.myomerType = 42;
    d.armorType = 43;
    d.heatSinkType = HeatSinkCompactOrLaser; // no text for a tech base other than IS or Clan
    d.weapons = {MakeWeapon(1, 0x7001, 0x30, 0, "")};
    const std::string json = SummaryOf(BuildHmp(d));
    for (const char* name :
         {"techBase", "config", "engineType", "structure", "myomer", "armorType", "heatSinkType"})
        EXPECT_EQ(Field(json, name), "null") << name;
    EXPECT_EQ(Field(json, "name"), "\"UnknownWeaponType(0x7001)\"");
    EXPECT_NE(json.find("\"location\":\"UnknownWeaponLoc(0x30)\""), std::string::npos);
    EXPECT_EQ(Field(json, "unnamedCodes"), "2");
}

TEST(SummaryJson, WeaponsCountAsTheMtfFileListsThemAtMost256) {
    Design d;
    // 300 is past the limit of 256, so the two counts must differ: weaponCount follows the rows
    // written, storedWeaponCount the record.
    d.weapons.assign(300, MakeWeapon(1, 56, 1, 0, ""));
    const std::string json = SummaryOf(BuildHmp(d));
    EXPECT_EQ(Field(json, "weaponCount"), "256");
    EXPECT_EQ(Field(json, "storedWeaponCount"), "300");
    std::size_t rows = 0;
    // Counts rows by a text that each weapon's object holds once. The opening quote keeps
    // weaponCount and storedWeaponCount from matching.
    for (std::size_t at = json.find("\"count\":1,"); at != std::string::npos;
         at = json.find("\"count\":1,", at + 1))
        ++rows;
    EXPECT_EQ(rows, 256u);
}

// Eight front and three rear values make the eleven. A sum kept in 16 bits would come out as 65525
// instead.
TEST(SummaryJson, ArmorTotalOfTheLargestValuesDoesNotWrap) {
    Design d;
    d.armor.fill(65535);
    d.rearArmor.fill(65535);
    EXPECT_EQ(Field(SummaryOf(BuildHmp(d)), "armorTotal"), "720885"); // 11 * 65535
}

TEST(SummaryJson, TextsEscapedAndTakenAsWindows1252) {
    struct Case {
        const char* text;
        const char* json;
    } const cases[] = {
        {"plain", "\"plain\""},
        {"a \"quoted\" \\ back", "\"a \\\"quoted\\\" \\\\ back\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
        {"caf\xE9 \xFF", "\"caf\\u00e9 \\u00ff\""},       // Latin-1 above 0x9F
        {"\x80\x85\x99\x9F", "\"\\u20ac\\u2026\\u2122\\u0178\""}, // euro, ellipsis, TM, Y diaeresis
        {"\x81\x8D\x8F\x90\x9D", "\"\\u0081\\u008d\\u008f\\u0090\\u009d\""}, // no character
        {"\xA0", "\"\\u00a0\""},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonStringOf(c.text), c.json) << c.text;
}

TEST(SummaryJson, TheDesignsOwnNamesAreEscapedToo) {
    Design d;
    d.mechName = "Gr\xFCn \"One\"";
    d.modelName = "M\x96" "2";
    const std::string json = SummaryOf(BuildHmp(d));
    EXPECT_EQ(Field(json, "chassis"), "\"Gr\\u00fcn \\\"One\\\"\"");
    EXPECT_EQ(Field(json, "model"), "\"M\\u20132\"");
}

} // namespace
