// A design that converts, yet is damaged, is told apart on standard error alone: a file
// that ends before the design's last field (the last slot code), whose missing fields
// read as zero, and codes that the trace shows without a name (UnknownWeaponType and
// UnknownWeaponLoc). The forms are `vorlis: "PATH": warning: the file ends after N
// bytes; the fields after it read as zero` and `vorlis: "PATH": warning: K codes
// without a name` ("1 code" for one), in that order. The console and the outputs are
// those of any design.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hmp_builder.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using hmp_builder::BuildHmp;
using hmp_builder::Design;
using hmp_builder::MakeWeapon;
using test_files::PlatformText;
using test_files::RunVorlis;
using test_files::TempDir;
using test_files::WriteFile;

constexpr std::uint16_t kNoItem = 19;       // in neither equipment list
constexpr std::uint16_t kNoLocation = 9;    // the left arm's rear, which no arm has
constexpr std::uint16_t kClanOnlyItem = 54; // in the Clan list alone

std::string EndsAfter(std::size_t bytes) {
    return "vorlis: \"X.HMP\": warning: the file ends after " + std::to_string(bytes) +
           " bytes; the fields after it read as zero\n";
}

std::string Unnamed(const std::string& codes) {
    return "vorlis: \"X.HMP\": warning: " + codes + " without a name\n";
}

std::string WithSlot(Location location, int slot, SlotCode code, Design design = {}) {
    design.slots[location][slot] = code;
    return BuildHmp(design);
}

TEST(Warnings, DamagedDesignsAreToldOnStandardError) {
    const std::string whole = BuildHmp(Design{});
    Design noFluffSection;
    noFluffSection.fluffHeader.clear();
    Design unnamedWeapon;
    unnamedWeapon.weapons = {MakeWeapon(1, kNoItem, kNoLocation, 0, "x")};
    Design manyWeapons;
    for (int i = 0; i < 300; ++i)
        manyWeapons.weapons.push_back(MakeWeapon(1, 56, kNoLocation, 0, ""));
    Design clan;
    clan.techBase = TechClan;
    const std::string cutAfterWeapon = BuildHmp(unnamedWeapon).substr(0, whole.size() - 100);

    const struct {
        const char* what;
        std::string bytes;
        std::string errors;
    } cases[] = {
        {"a whole design", whole, ""},
        {"a design that ends with its last slot code", BuildHmp(noFluffSection), ""},
        {"an empty file", "", EndsAfter(0)},
        {"cut inside its names", whole.substr(0, 30), EndsAfter(30)},
        // The last slot code lies 9 bytes before the end, in front of the fluff section.
        {"cut inside its last slot code", whole.substr(0, whole.size() - 10),
         EndsAfter(whole.size() - 10)},
        {"cut inside the bytes before the fluff text: the design is whole",
         whole.substr(0, whole.size() - 5), ""},
        {"one slot code without a name", WithSlot(Head, 5, kNoItem), Unnamed("1 code")},
        {"a rear flag changes no name", WithSlot(Head, 5, kNoItem | kRearFlag), Unnamed("1 code")},
        {"a weapon's type and location, and two slots",
         WithSlot(LeftArm, 0, kNoItem,
                  [&] {
                      Design d = unnamedWeapon;
                      d.slots[CenterTorso][11] = kNoItem;
                      return d;
                  }()),
         Unnamed("4 codes")},
        {"every weapon entry, the design's 256 rows and those after them", BuildHmp(manyWeapons),
         Unnamed("300 codes")},
        {"the Inner Sphere list lacks a Clan item", WithSlot(LeftLeg, 2, kClanOnlyItem),
         Unnamed("1 code")},
        {"the Clan list has it", WithSlot(LeftLeg, 2, kClanOnlyItem, clan), ""},
        {"cut short after a weapon without names: both, in this order", cutAfterWeapon,
         EndsAfter(cutAfterWeapon.size()) + Unnamed("2 codes")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.path / "X.HMP", c.bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"X.HMP"}, std::vector<std::string>{"/t", "X.HMP"}}) {
            SCOPED_TRACE(args.size() == 2 ? "with /t" : "without /t");
            const auto run = RunVorlis(args, dir.path);
            EXPECT_EQ(run.errors, PlatformText(c.errors));
            EXPECT_EQ(run.output.find("warning"), std::string::npos) << "the console is as ever";
            EXPECT_TRUE(test_files::StartsWith(run.output, PlatformText("<X.HMP>\nVersion: ")));
            EXPECT_TRUE(fs::exists(dir.path / "X.MTF")) << "the design is converted all the same";
            EXPECT_EQ(run.status, 0);
        }
    }
}

} // namespace
