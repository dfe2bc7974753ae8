#include "tests/support/hmp_builder.h"

namespace hmp_builder {

void PutU8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

void PutU16(std::string& out, std::uint16_t value) {
    PutU8(out, static_cast<std::uint8_t>(value));
    PutU8(out, static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, static_cast<std::uint16_t>(value));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

void PutCountedText(std::string& out, const std::string& text) {
    PutU16(out, static_cast<std::uint16_t>(text.size()));
    out += text;
}

Weapon MakeWeapon(std::uint16_t count, std::uint16_t typeCode, std::uint16_t locationCode,
                  std::uint16_t ammo, const std::string& text) {
    Weapon weapon;
    weapon.count = count;
    weapon.typeCode = typeCode;
    weapon.locationCode = locationCode;
    weapon.ammo = ammo;
    weapon.text = text;
    return weapon;
}

namespace {

void PutText(std::string& out, const std::string& text, std::optional<std::uint16_t> length) {
    PutU16(out, length.value_or(static_cast<std::uint16_t>(text.size())));
    out += text;
}

void PutUnused(std::string& out, const Design& design, std::size_t count) {
    out.append(count, static_cast<char>(design.unusedByte));
}

std::uint16_t UnusedU16(const Design& design) {
    return static_cast<std::uint16_t>(design.unusedByte * 0x101);
}

} // namespace

std::string BuildHmp(const Design& design) {
    std::string out;
    std::string version = design.version;
    version.resize(5, '\0');
    out += version;
    PutU8(out, design.designType);
    PutUnused(out, design, 3);
    for (std::uint8_t flags : design.clanFactionFlags) PutU8(out, flags);
    PutUnused(out, design, 1);
    for (std::uint8_t flags : design.isFactionFlags) PutU8(out, flags);
    PutUnused(out, design, 1);
    PutU16(out, design.tonnage);
    PutText(out, design.mechName, design.mechNameLength);
    PutText(out, design.modelName, design.modelNameLength);

    PutU16(out, design.era);
    PutU16(out, design.rulesLevel);
    PutU32(out, static_cast<std::uint32_t>(design.cost));
    PutUnused(out, design, 22);
    PutU16(out,
           design.bf2Length.value_or(static_cast<std::uint16_t>(design.bf2String.size() + 16)));
    PutUnused(out, design, 2);
    for (const std::string& value : design.bf2Values) out += value;
    PutUnused(out, design, 3);
    out += design.bf2String;

    for (std::uint16_t value :
         {design.techBase, design.config, design.structureType, design.engineRating,
          design.engineType, design.walkMP, design.jumpMP, design.heatSinkCount,
          design.heatSinkType, design.armorType})
        PutU16(out, value);
    for (std::uint16_t front : design.armor) {
        PutU16(out, UnusedU16(design));
        PutU16(out, front);
        PutU16(out, UnusedU16(design));
    }
    for (std::uint16_t rear : design.rearArmor) PutU16(out, rear);
    PutU16(out, design.myomerType);

    PutU16(out, design.weaponCount.value_or(static_cast<std::uint16_t>(design.weapons.size())));
    for (const Weapon& weapon : design.weapons) {
        for (std::uint16_t value :
             {weapon.count, weapon.typeCode, weapon.locationCode, weapon.ammo, weapon.extra})
            PutU16(out, value);
        PutText(out, weapon.text, weapon.textLength);
    }
    for (const auto& location : design.slots)
        for (SlotCode code : location) PutU32(out, code);
    out += design.fluffHeader;
    out += design.fluff;
    return out;
}

namespace {

// Item codes of the structural items, the same in both lists.
enum : SlotCode {
    Empty = 0,
    Shoulder = 1,
    UpperArm = 2,
    LowerArm = 3,
    Hand = 4,
    Hip = 5,
    UpperLeg = 6,
    LowerLeg = 7,
    Foot = 8,
    LifeSupport = 12,
    Sensors = 13,
    Cockpit = 14,
    Engine = 15,
    Gyro = 16
};

constexpr std::array<SlotCode, kSlotsPerLocation> kArm = {Shoulder, UpperArm, LowerArm, Hand};
constexpr std::array<SlotCode, kSlotsPerLocation> kLeg = {Hip, UpperLeg, LowerLeg, Foot};
constexpr std::array<SlotCode, kSlotsPerLocation> kHead = {LifeSupport, Sensors, Cockpit,
                                                           Empty,       Sensors, LifeSupport};
constexpr std::array<SlotCode, kSlotsPerLocation> kCenterTorso = {
    Engine, Engine, Engine, Gyro, Gyro, Gyro, Gyro, Engine, Engine, Engine};

} // namespace

Slots BipedSlots() {
    Slots slots{};
    slots[LeftArm] = kArm;
    slots[RightArm] = kArm;
    slots[LeftLeg] = kLeg;
    slots[RightLeg] = kLeg;
    slots[Head] = kHead;
    slots[CenterTorso] = kCenterTorso;
    return slots;
}

Slots QuadSlots() {
    Slots slots = BipedSlots();
    slots[LeftArm] = kLeg;
    slots[RightArm] = kLeg;
    return slots;
}

} // namespace hmp_builder
