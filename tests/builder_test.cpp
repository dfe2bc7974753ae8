// The test support's decoder of HMP bytes into builder fields (which the fuzzer's
// mutator works on): laying out what it decoded gives the same bytes back, a file that
// ends before its last slot code does not decode, and the bytes that the reader does
// not use all come back as the first of them.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/example_designs.h"
#include "tests/support/hmp_builder.h"

namespace {

using hmp_builder::BuildHmp;
using hmp_builder::Design;
using hmp_builder::ParseHmp;
using hmp_builder::SalvageHmp;

constexpr std::size_t kFluffHeader = 9;
constexpr std::size_t kSlotBytes = 8 * 12 * 4;

// Every field a value of its own, so that two fields decoded into each other's place
// would lay out other bytes.
Design EveryFieldItsOwnValue() {
    Design d;
    d.version = "V\x01\x02\x03\x04";
    d.designType = 5;
    d.clanFactionFlags = {6, 7, 8};
    d.isFactionFlags = {9, 10, 11};
    d.tonnage = 12;
    d.mechName = "Mech";
    d.modelName = "Model-7";
    d.era = 13;
    d.rulesLevel = 14;
    d.cost = -15;
    d.bf2Values = {"a1", "b2", "c3", "d4", "e5", "f"};
    d.bf2String = "BF2 text";
    std::uint16_t next = 16;
    for (std::uint16_t* value :
         {&d.techBase, &d.config, &d.structureType, &d.engineRating, &d.engineType, &d.walkMP,
          &d.jumpMP, &d.heatSinkCount, &d.heatSinkType, &d.armorType, &d.myomerType})
        *value = next++;
    for (std::uint16_t& armor : d.armor) armor = next++;
    for (std::uint16_t& rear : d.rearArmor) rear = next++;
    d.weapons = {{40, 41, 42, 43, 44, "first", {}}, {45, 46, 47, 48, 49, "", {}}};
    SlotCode code = 0x01020300;
    for (auto& location : d.slots)
        for (SlotCode& slot : location) slot = code++;
    d.fluff = "Fluff.\r\n";
    return d;
}

struct RoundTripCase {
    const char* what;
    Design design;
};

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases = {
        {"defaults", Design{}},
        {"every field distinct", EveryFieldItsOwnValue()},
        {"Warden", example_designs::Warden()},
        {"Kestrel", example_designs::Kestrel()},
        {"Bulwark", example_designs::Bulwark()},
    };
    Design d = EveryFieldItsOwnValue();
    d.mechName = std::string(300, 'M'); // longer than the design keeps, all in the file
    d.modelName.clear();
    cases.push_back({"long and empty names", d});

    d = EveryFieldItsOwnValue();
    d.bf2String = std::string(65530, 'B'); // stored length 10: 16 more, in 16 bits
    cases.push_back({"BF2 length below 16", d});

    d = EveryFieldItsOwnValue();
    d.weapons.assign(257, hmp_builder::MakeWeapon(1, 2, 3, 4, std::string("a\0b", 3)));
    cases.push_back({"257 entries whose texts hold a zero byte", d});

    d = EveryFieldItsOwnValue();
    d.fluff.clear();
    for (int byte = 0; byte < 256; ++byte) d.fluff.push_back(static_cast<char>(byte));
    cases.push_back({"every byte in the fluff", d});

    d = EveryFieldItsOwnValue();
    d.fluffHeader = "\x01\x02\x03"; // the file ends inside the fluff header
    d.fluff.clear();
    cases.push_back({"short fluff header", d});

    d = EveryFieldItsOwnValue();
    d.fluffHeader.clear(); // the file ends with its last slot code
    d.fluff.clear();
    cases.push_back({"no fluff section", d});

    d = EveryFieldItsOwnValue();
    d.unusedByte = 0xAB;
    cases.push_back({"unused bytes set", d});
    return cases;
}

TEST(ParseHmp, LaysOutTheSameBytesAgain) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.what);
        const std::string bytes = BuildHmp(c.design);
        const std::optional<Design> parsed = ParseHmp(bytes);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(BuildHmp(*parsed), bytes);
    }
}

TEST(ParseHmp, PutsEachFieldInItsPlace) {
    const Design original = example_designs::Warden();
    const std::optional<Design> parsed = ParseHmp(BuildHmp(original));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->version, "V5.00");
    EXPECT_EQ(parsed->mechName, "Warden");
    EXPECT_EQ(parsed->modelName, "WDN-3A");
    EXPECT_EQ(parsed->bf2Values[1], "4\x97");
    EXPECT_EQ(parsed->heatSinkCount, 12);
    EXPECT_EQ(parsed->armor, original.armor);
    EXPECT_EQ(parsed->rearArmor, original.rearArmor);
    ASSERT_EQ(parsed->weapons.size(), 5u);
    EXPECT_EQ(parsed->weapons[2].count, 2);
    EXPECT_EQ(parsed->weapons[2].typeCode, 56);
    EXPECT_EQ(parsed->weapons[2].text, "Medium Laser");
    EXPECT_EQ(parsed->slots, original.slots);
    EXPECT_EQ(parsed->fluffHeader, std::string(kFluffHeader, '\0'));
    EXPECT_EQ(parsed->fluff, original.fluff);
    // Lengths and counts are taken as stored, so none needs a value of its own.
    EXPECT_FALSE(parsed->mechNameLength || parsed->modelNameLength || parsed->bf2Length ||
                 parsed->weaponCount || parsed->weapons[0].textLength);
}

// Cut anywhere: before the end of the last slot code nothing decodes; from there on
// the bytes that are left are the fluff header (up to 9) and the fluff text.
TEST(ParseHmp, DecodesOnlyFilesThatReachTheirLastSlotCode) {
    const Design original = example_designs::Kestrel();
    const std::string bytes = BuildHmp(original);
    const std::size_t slotsEnd = bytes.size() - kFluffHeader - original.fluff.size();
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const std::string cut = bytes.substr(0, size);
        const std::optional<Design> parsed = ParseHmp(cut);
        if (size < slotsEnd) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        const std::size_t headerSize = std::min(kFluffHeader, size - slotsEnd);
        EXPECT_EQ(parsed->fluffHeader, cut.substr(slotsEnd, headerSize));
        EXPECT_EQ(parsed->fluff, cut.substr(slotsEnd + headerSize));
        EXPECT_EQ(BuildHmp(*parsed), cut);
    }
}

// A length or count that claims more than the file holds takes the reading past its end.
TEST(ParseHmp, RefusesClaimsBeyondTheEnd) {
    struct Claim {
        const char* what;
        void (*apply)(Design&);
    };
    const Claim claims[] = {
        {"mech name", [](Design& d) { d.mechNameLength = 65535; }},
        {"model name", [](Design& d) { d.modelNameLength = 2000; }},
        {"BF2 length 0", [](Design& d) { d.bf2Length = 0; }},
        {"weapon count", [](Design& d) { d.weaponCount = 65535; }},
        {"weapon text", [](Design& d) { d.weapons[1].textLength = 65535; }},
    };
    for (const Claim& claim : claims) {
        SCOPED_TRACE(claim.what);
        Design d = example_designs::Bulwark();
        claim.apply(d);
        EXPECT_FALSE(ParseHmp(BuildHmp(d)).has_value());
    }
}

// The bytes that the reader does not use (and the outer numbers of the armor groups)
// decode as one value, that of offset 6: laid out again, they all hold it.
TEST(ParseHmp, UnusedBytesComeBackAsTheFirstOfThem) {
    Design d = EveryFieldItsOwnValue();
    d.unusedByte = 0x5A;
    const std::string uniform = BuildHmp(d);
    std::string mixed = uniform;
    mixed[7] = '\x11';  // offsets 6 to 8 are not used
    mixed[16] = '\x22'; // nor is offset 16
    const std::optional<Design> parsed = ParseHmp(mixed);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->unusedByte, 0x5A);
    EXPECT_EQ(BuildHmp(*parsed), uniform);
}

// Salvaged, a file cut anywhere lays out whole again; cut after its last slot code it is
// the design ParseHmp gives.
TEST(SalvageHmp, MakesAWholeLayoutOfAnyCut) {
    const std::string bytes = BuildHmp(example_designs::Kestrel());
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const std::string cut = bytes.substr(0, size);
        const std::string salvaged = BuildHmp(SalvageHmp(cut));
        EXPECT_TRUE(ParseHmp(salvaged).has_value());
        if (const std::optional<Design> parsed = ParseHmp(cut)) {
            EXPECT_EQ(salvaged, BuildHmp(*parsed));
        }
    }
}

// Cut 4 bytes into the fourth weapon entry: the names and the first three entries are
// kept whole, the fourth keeps its count and type code, and what is missing is zero.
TEST(SalvageHmp, KeepsWhatTheFileHolds) {
    const Design original = example_designs::Kestrel();
    Design firstThree = original;
    firstThree.weapons.resize(3);
    const std::size_t fourthEntry =
        BuildHmp(firstThree).size() - kSlotBytes - kFluffHeader - original.fluff.size();
    const Design salvaged = SalvageHmp(BuildHmp(original).substr(0, fourthEntry + 4));

    EXPECT_EQ(salvaged.mechName, "Kestrel");
    EXPECT_EQ(salvaged.modelName, "Prime");
    EXPECT_EQ(salvaged.armor, original.armor);
    ASSERT_EQ(salvaged.weapons.size(), 4u);
    EXPECT_EQ(salvaged.weapons[2].text, original.weapons[2].text);
    EXPECT_EQ(salvaged.weapons[3].count, original.weapons[3].count);
    EXPECT_EQ(salvaged.weapons[3].typeCode, original.weapons[3].typeCode);
    EXPECT_EQ(salvaged.weapons[3].locationCode, 0);
    EXPECT_EQ(salvaged.weapons[3].text, "");
    EXPECT_EQ(salvaged.slots, hmp_builder::Slots{});
    EXPECT_EQ(salvaged.fluff, "");
}

// A name that claims more than the file holds keeps the bytes that are there.
TEST(SalvageHmp, CutsAClaimToWhatFollowsIt) {
    Design d;
    d.mechName = "Short";
    d.mechNameLength = 65535;
    const std::string bytes = BuildHmp(d);
    const Design salvaged = SalvageHmp(bytes);
    EXPECT_EQ(salvaged.mechName, bytes.substr(21)); // the name starts at offset 21
    EXPECT_FALSE(salvaged.mechNameLength.has_value());
}

} // namespace
