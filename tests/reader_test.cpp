// The HMP reader: where each field lies, what is kept of over-long claims, and what a
// file that ends early reads as. Offsets below were worked out by hand from the file
// layout (b after the model name, c after the BF2 string, d at the first slot code).

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "hmp/design_reader.h"
#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"
#include "writers/write_mtf.h"

namespace {

using hmp_builder::BuildHmp;
using hmp_builder::Design;

using test_files::ContentOf;
using test_files::StreamOf;

struct Decoded {
    MechDesign design;
    long endPosition; // where the reader left the input
    std::string trace;
};

Decoded Decode(const std::string& bytes) {
    Decoded result{};
    std::FILE* in = StreamOf(bytes);
    std::FILE* trace = test_files::TempStream();
    ByteReader reader{in};
    ReadDesign(reader, result.design, trace);
    result.endPosition = std::ftell(in);
    result.trace = ContentOf(trace);
    std::fclose(trace);
    std::fclose(in);
    return result;
}

std::uint16_t U16At(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

// The worked example's design (names of 5 and 7 bytes, BF2 length 16, no weapons),
// whose fields hold values of their own, so that a field read from the wrong place
// shows.
Design WorkedExample() {
    Design d;
    d.designType = DesignModified;
    d.clanFactionFlags = {0x11, 0x12, 0x13};
    d.isFactionFlags = {0x21, 0x22, 0x23};
    d.tonnage = 0x0155;
    d.mechName = "Abcde";    // 5 bytes
    d.modelName = "Fghijkl"; // 7 bytes
    d.era = 3051;
    d.rulesLevel = 3;
    d.cost = -123456;
    d.techBase = TechClan;
    d.config = ConfigQuadOmnimech;
    d.structureType = StructureComposite;
    d.engineRating = 301;
    d.engineType = EngineXxl;
    d.walkMP = 5;
    d.jumpMP = 3;
    d.heatSinkCount = 17;
    d.heatSinkType = HeatSinkDouble;
    d.armorType = ArmorHardened;
    d.armor = {101, 102, 103, 104, 105, 106, 107, 108};
    d.rearArmor = {201, 202, 203};
    d.myomerType = MyomerMasc;
    for (int location = 0; location < LocationCount; ++location)
        for (int slot = 0; slot < kSlotsPerLocation; ++slot)
            d.slots[location][slot] = static_cast<SlotCode>(0x1000 * location + slot + 1);
    return d;
}

TEST(ReadDesign, WorkedExampleOffsets) {
    // Names of 5 and 7 bytes, BF2 length 16, no weapons: b = 35, c = 83, d = 161, and
    // the fluff text starts 9 bytes after the slot codes end, at 554.
    Design d = WorkedExample();
    d.fluff = "Fluff";
    const std::string bytes = BuildHmp(d);
    ASSERT_EQ(U16At(bytes, 35), 3051) << "era at b";
    ASSERT_EQ(U16At(bytes, 83), TechClan) << "tech base at c";
    ASSERT_EQ(U16At(bytes, 161), 0x0001) << "first slot code at d";
    ASSERT_EQ(bytes.substr(554), "Fluff");

    const Decoded r = Decode(bytes);
    EXPECT_EQ(r.endPosition, 161 + 384) << "left at the first byte of the fluff section";
    EXPECT_STREQ(r.design.mechName, "Abcde");
    EXPECT_STREQ(r.design.modelName, "Fghijkl");
    EXPECT_EQ(r.design.era, 3051);
    EXPECT_EQ(r.design.techBase, TechClan);
    EXPECT_EQ(r.design.criticalSlots[LeftArm][0], 0x0001u);
}

TEST(ReadDesign, FillsEveryField) {
    const Decoded r = Decode(BuildHmp(WorkedExample()));
    const MechDesign& m = r.design;
    EXPECT_STREQ(m.version, "V4.00");
    EXPECT_EQ(m.designType, DesignModified);
    EXPECT_EQ(0, std::memcmp(m.clanFactionFlags, "\x11\x12\x13", 3));
    EXPECT_EQ(0, std::memcmp(m.isFactionFlags, "\x21\x22\x23", 3));
    EXPECT_EQ(m.tonnage, 0x0155);
    EXPECT_EQ(m.rulesLevel, 3);
    EXPECT_EQ(m.cost, -123456);
    EXPECT_EQ(m.config, ConfigQuadOmnimech);
    EXPECT_EQ(m.structureType, StructureComposite);
    EXPECT_EQ(m.engineRating, 301);
    EXPECT_EQ(m.engineType, EngineXxl);
    EXPECT_EQ(m.walkMP, 5);
    EXPECT_EQ(m.jumpMP, 3);
    EXPECT_EQ(m.heatSinkCount, 17);
    EXPECT_EQ(m.heatSinkType, HeatSinkDouble);
    EXPECT_EQ(m.armorType, ArmorHardened);
    for (int location = 0; location < LocationCount; ++location)
        EXPECT_EQ(m.armor[location], 101 + location) << "front armor, file order";
    EXPECT_EQ(m.rearArmor[RearLeftTorso], 201);
    EXPECT_EQ(m.rearArmor[RearRightTorso], 202);
    EXPECT_EQ(m.rearArmor[RearCenterTorso], 203);
    EXPECT_EQ(m.myomerType, MyomerMasc);
    EXPECT_EQ(m.weaponCount, 0);
}

TEST(ReadDesign, SlotBlocksGoToTheirLocations) {
    // The file lists LA, LT, LL, RA, RT, RL, HD, CT, the order of Location: the worked
    // example's block of a location holds 0x1000 times its place, plus the slot's number.
    const Decoded r = Decode(BuildHmp(WorkedExample()));
    for (int location = 0; location < LocationCount; ++location) {
        SCOPED_TRACE(location);
        for (int slot = 0; slot < kSlotsPerLocation; ++slot) {
            const SlotCode expected = static_cast<SlotCode>(0x1000 * location + slot + 1);
            EXPECT_EQ(r.design.criticalSlots[location][slot], expected);
        }
    }
}

TEST(ReadDesign, Bf2LengthPlacesTheTechBase) {
    const struct {
        std::string bf2String;
        std::uint16_t bf2Length;
        std::size_t c; // offset of the tech base, with b = 35
    } cases[] = {
        {"", 16, 35 + 48},     // an empty string: the tech base follows b + 45's three bytes
        {"ABCD", 20, 35 + 52}, // four bytes at b + 48
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bf2Length);
        Design d = WorkedExample();
        d.bf2String = c.bf2String;
        d.bf2Length = c.bf2Length;
        const std::string bytes = BuildHmp(d);
        ASSERT_EQ(U16At(bytes, c.c), TechClan);
        const Decoded r = Decode(bytes);
        EXPECT_STREQ(r.design.bf2String, c.bf2String.c_str());
        EXPECT_EQ(r.design.techBase, TechClan);
        EXPECT_EQ(r.design.engineRating, 301);
        EXPECT_EQ(r.endPosition, static_cast<long>(c.c + 78 + 384));
    }
}

TEST(ReadDesign, Bf2DashesBecomeHyphens) {
    // Only the second byte of a two-character value, or the one-character value, is a
    // dash position.
    Design d;
    d.bf2Values = {"1\x97",
                   "\x97"
                   "1",
                   "\x97\x97",
                   "22",
                   "3-",
                   "\x97"};
    const Decoded r = Decode(BuildHmp(d));
    EXPECT_STREQ(r.design.bf2Values[0], "1-");
    EXPECT_STREQ(r.design.bf2Values[1], "\x97"
                                        "1");
    EXPECT_STREQ(r.design.bf2Values[2], "\x97-");
    EXPECT_STREQ(r.design.bf2Values[3], "22");
    EXPECT_STREQ(r.design.bf2Values[4], "3-");
    EXPECT_STREQ(r.design.bf2Values[5], "-");
}

TEST(ReadDesign, LongTextsKeep255BytesAndReadOnWhereTheLengthSays) {
    Design d = WorkedExample();
    d.mechName = std::string(300, 'M');
    d.modelName = std::string(256, 'N');
    d.bf2String = std::string(271 - 16 + 1, 'B'); // one byte over what is kept
    const Decoded r = Decode(BuildHmp(d));
    EXPECT_EQ(std::string(r.design.mechName), std::string(255, 'M'));
    EXPECT_EQ(std::string(r.design.modelName), std::string(255, 'N'));
    EXPECT_EQ(std::string(r.design.bf2String), std::string(255, 'B'));
    EXPECT_EQ(r.design.era, 3051) << "the block behind the model name is found";
    EXPECT_EQ(r.design.techBase, TechClan) << "the block behind the BF2 string is found";
    EXPECT_EQ(r.design.criticalSlots[CenterTorso][11], 0x700Cu);
    EXPECT_NE(r.trace.find("Name Length: 300\n"), std::string::npos);
}

TEST(ReadDesign, Bf2LengthBelow16WrapsInSixteenBits) {
    // A BF2 length of 15 claims a string of 65535 bytes: 255 are kept, the rest of a
    // short file reads as nothing, and every later field reads as zero.
    Design d = WorkedExample();
    d.bf2Length = 15;
    d.bf2String = "xyz";
    const Decoded r = Decode(BuildHmp(d));
    // The string swallows what follows it: "xyz", then the tech base's bytes 01 00.
    EXPECT_STREQ(r.design.bf2String, "xyz\x01");
    EXPECT_EQ(r.design.techBase, 0);
    EXPECT_EQ(r.design.weaponCount, 0);
}

TEST(ReadDesign, MoreThan256WeaponsAreAllReadAndTheFirst256Kept) {
    Design d = WorkedExample();
    for (int i = 0; i < 300; ++i)
        d.weapons.push_back(hmp_builder::MakeWeapon(static_cast<std::uint16_t>(i + 1), 56, 1,
                                                    static_cast<std::uint16_t>(i), "w"));
    const Decoded r = Decode(BuildHmp(d));
    EXPECT_EQ(r.design.weaponCount, 300);
    EXPECT_EQ(r.design.weapons[0].count, 1);
    EXPECT_EQ(r.design.weapons[255].count, 256);
    EXPECT_EQ(r.design.weapons[255].ammo, 255);
    EXPECT_EQ(r.design.criticalSlots[LeftArm][0], 0x0001u) << "slot codes follow the 300th entry";
    EXPECT_EQ(r.design.criticalSlots[CenterTorso][11], 0x700Cu);
    EXPECT_NE(r.trace.find("Weapon #299 : 300 "), std::string::npos);
}

TEST(ReadDesign, WeaponRowsKeepTheStoredNumbers) {
    Design d;
    d.weapons = {hmp_builder::MakeWeapon(2, 0xABCD, 0xFFFF, 65535, ""),
                 hmp_builder::MakeWeapon(0, 0, 0, 0, "long text of an entry")};
    d.weapons[0].extra = 777;
    const Decoded r = Decode(BuildHmp(d));
    ASSERT_EQ(r.design.weaponCount, 2);
    EXPECT_EQ(r.design.weapons[0].count, 2);
    EXPECT_EQ(r.design.weapons[0].typeCode, 0xABCD);
    EXPECT_EQ(r.design.weapons[0].locationCode, 0xFFFF);
    EXPECT_EQ(r.design.weapons[0].ammo, 65535);
    EXPECT_EQ(r.design.weapons[0].extra, 777);
    EXPECT_STREQ(r.design.weapons[0].text, "");
    EXPECT_EQ(r.design.weapons[1].typeCode, 0);
    EXPECT_STREQ(r.design.weapons[1].text, "long text of an entry");
    EXPECT_EQ(r.design.weapons[2].count, 0) << "rows beyond the count stay empty";
    // The type code is named as a 32-bit code widened with zeros, so no flag bit is set.
    EXPECT_NE(r.trace.find("Weapon #0 : 2 UnknownWeaponType(0xabcd) UnknownWeaponLoc(0xffff) "
                           "Ammo:65535 ?777 \n"),
              std::string::npos);
}

// An entry's text is kept as the trace shows it, up to its first zero byte, and no more
// than 255 bytes of it; the entry after it is found where the stored length puts it.
TEST(ReadDesign, WeaponTextsAreKeptAsTheTraceShowsThem) {
    const struct {
        std::string stored;
        std::string kept;
    } cases[] = {
        {"", ""},
        {"Arm mount", "Arm mount"},
        {std::string("ab\0cd", 5), "ab"},            // shown up to its first zero byte
        {std::string("\0xyz", 4), ""},               // nothing before the zero
        {std::string(255, 'T'), std::string(255, 'T')}, // exactly what is kept
        {std::string(256, 'U'), std::string(255, 'U')}, // one byte over
        {std::string(3000, 'V'), std::string(255, 'V')}, // longer than one chunk read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        Design d;
        d.weapons = {hmp_builder::MakeWeapon(1, 56, 1, 0, c.stored),
                     hmp_builder::MakeWeapon(3, 57, 2, 0, "next")};
        const Decoded r = Decode(BuildHmp(d));
        EXPECT_EQ(std::string(r.design.weapons[0].text), c.kept);
        EXPECT_EQ(r.design.weapons[1].count, 3) << "the next entry follows the stored length";
        EXPECT_STREQ(r.design.weapons[1].text, "next");
    }
}

TEST(ReadDesign, UnusedBytesChangeNothing) {
    Design zeros = WorkedExample();
    Design ones = WorkedExample();
    zeros.unusedByte = 0x00;
    ones.unusedByte = 0xFF;
    const Decoded a = Decode(BuildHmp(zeros));
    const Decoded b = Decode(BuildHmp(ones));
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(0, std::memcmp(&a.design, &b.design, sizeof(MechDesign)));
}

TEST(ReadDesign, MissingBytesReadAsZero) {
    Design d = WorkedExample();
    const std::string whole = BuildHmp(d);
    // Cut inside the tonnage: the byte that is there stays as the low byte.
    Decoded r = Decode(whole.substr(0, 18));
    EXPECT_EQ(r.design.tonnage, 0x55);
    EXPECT_EQ(r.design.mechName[0], '\0');
    EXPECT_EQ(r.design.criticalSlots[CenterTorso][11], 0u);
    // Cut inside the slot codes: those before the cut are kept, the rest are zero.
    r = Decode(whole.substr(0, 161 + 4 * 13));
    EXPECT_EQ(r.design.criticalSlots[LeftArm][0], 0x0001u);
    EXPECT_EQ(r.design.criticalSlots[LeftTorso][0], 0x1001u);
    EXPECT_EQ(r.design.criticalSlots[LeftTorso][1], 0u);
    EXPECT_EQ(r.endPosition, 161 + 4 * 13) << "never moves past the end of the file";
}

TEST(ReadDesign, AFileCutInsideItsWeaponsKeepsTheirCount) {
    Design d;
    d.weapons = {hmp_builder::MakeWeapon(1, 56, 1, 0, "one"),
                 hmp_builder::MakeWeapon(1, 57, 2, 0, "two")};
    const std::string whole = BuildHmp(d);
    const std::size_t cut = whole.size() - 384 - 9 - 15 - 3; // inside the second entry
    const Decoded r = Decode(whole.substr(0, cut));
    EXPECT_EQ(r.design.weaponCount, 2);
    EXPECT_EQ(r.design.weapons[0].typeCode, 56);
    EXPECT_NE(r.trace.find("Weapon #1 : "), std::string::npos);
    EXPECT_NE(r.trace.find("Tonnage:50\n"), std::string::npos) << "the trace is complete";
}

TEST(ReadDesign, EveryPrefixOfAnExampleDecodes) {
    const std::string whole = test_files::ReadFile(VORLIS_EXAMPLES_DIR "/WARDEN.HMP");
    ASSERT_GT(whole.size(), 600u);
    std::FILE* sink = test_files::TempStream();
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        MechDesign design{};
        std::FILE* in = StreamOf(whole.substr(0, size));
        ByteReader reader{in};
        ReadDesign(reader, design, sink);
        EXPECT_LE(std::ftell(in), static_cast<long>(size));
        std::fclose(in);
        WriteMtf(sink, design);
        EXPECT_EQ(design.mechName[sizeof design.mechName - 1], '\0');
    }
    std::fclose(sink);
}

} // namespace
