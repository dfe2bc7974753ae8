/*
 * Writes HMP files from field values and reads them back. BuildHmp appends the fields to one
 * string in file order, and Decode takes them in the same order through a Cursor, so a field
 * added, moved or resized in one needs the same change in the other. ParseHmp and SalvageHmp both
 * run Decode and differ only in what they do when the bytes run out. Stored lengths and counts can
 * be overridden when building, so a file may contradict its own contents.
 */
#include "tests/support/hmp_builder.h"

#include <algorithm>

namespace hmp_builder {

void PutU8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

// Low byte first: 0x1234 becomes 34 12. PutU32 keeps this order by writing its low half first.
void PutU16(std::string& out, std::uint16_t value) {
    PutU8(out, static_cast<std::uint8_t>(value));
    PutU8(out, static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, static_cast<std::uint16_t>(value));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// The prefix holds only the low 16 bits of the size while every byte is written, so the text must
// stay within 65535 bytes for the two to agree.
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

// A given `length` changes only the stored number; the text is still written whole, so the two may
// disagree on purpose.
void PutText(std::string& out, const std::string& text, std::optional<std::uint16_t> length) {
    PutU16(out, length.value_or(static_cast<std::uint16_t>(text.size())));
    out += text;
}

void PutUnused(std::string& out, const Design& design, std::size_t count) {
    out.append(count, static_cast<char>(design.unusedByte));
}

// Puts the unused byte in both halves: 0xA5 * 0x101 = 0xA5A5.
std::uint16_t UnusedU16(const Design& design) {
    return static_cast<std::uint16_t>(design.unusedByte * 0x101);
}

} // namespace

std::string BuildHmp(const Design& design) {
    std::string out;
    std::string version = design.version;
    // Cuts or pads to exactly 5 bytes, which keeps the design type at offset 5 and the first
    // unused byte at offset 6, where Decode picks it up.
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
    // The cast keeps the bit pattern, so a negative cost survives the trip through Decode.
    PutU32(out, static_cast<std::uint32_t>(design.cost));
    PutUnused(out, design, 22);
    // The stored length also covers the 16 bytes between it and the string: 2 unused, 11 of values
    // (five of 2, one of 1) and 3 unused. "AB" is stored as 18.
    PutU16(out,
           design.bf2Length.value_or(static_cast<std::uint16_t>(design.bf2String.size() + 16)));
    PutUnused(out, design, 2);
    // Nothing pads these values, so one of another width shifts every later field.
    for (const std::string& value : design.bf2Values) out += value;
    PutUnused(out, design, 3);
    out += design.bf2String;

    for (std::uint16_t value :
         {design.techBase, design.config, design.structureType, design.engineRating,
          design.engineType, design.walkMP, design.jumpMP, design.heatSinkCount,
          design.heatSinkType, design.armorType})
        PutU16(out, value);
    // Each location takes three 16-bit numbers, of which only the middle one carries the front
    // armor.
    for (std::uint16_t front : design.armor) {
        PutU16(out, UnusedU16(design));
        PutU16(out, front);
        PutU16(out, UnusedU16(design));
    }
    for (std::uint16_t rear : design.rearArmor) PutU16(out, rear);
    PutU16(out, design.myomerType);

    // An overriding count does not change how many entries follow; all of `weapons` is written.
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

// The slots not listed here are zero, which is Empty; the same goes for the tables below.
constexpr std::array<SlotCode, kSlotsPerLocation> kArm = {Shoulder, UpperArm, LowerArm, Hand};
constexpr std::array<SlotCode, kSlotsPerLocation> kLeg = {Hip, UpperLeg, LowerLeg, Foot};
// The fourth slot is the gap between the cockpit and the second sensors, so Empty has to be
// spelled out there.
constexpr std::array<SlotCode, kSlotsPerLocation> kHead = {LifeSupport, Sensors, Cockpit,
                                                           Empty,       Sensors, LifeSupport};
constexpr std::array<SlotCode, kSlotsPerLocation> kCenterTorso = {
    Engine, Engine, Engine, Gyro, Gyro, Gyro, Gyro, Engine, Engine, Engine};

} // namespace

std::string DesignNamed(const std::string& name) {
    Design design;
    design.mechName = name;
    design.fluff = "Made as " + name + ".\r\n";
    return BuildHmp(design);
}

Slots BipedSlots() {
    // The braces zero every slot, which leaves both side torsos empty.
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

namespace hmp_builder {

namespace {

// Takes the bytes of a file in order; remembers when it ran out, so a run of reads is
// checked once at the end.
struct Cursor {
    std::string_view bytes;
    std::size_t offset = 0;
    bool ranOut = false;

    // What is left, when the file holds fewer than `size` bytes.
    std::string_view Take(std::size_t size) {
        // `offset` never passes the end, so the subtraction cannot wrap. With 2 bytes left,
        // Take(4) returns those 2, sets ranOut and stops at the end; later reads then give zeros
        // or empty text.
        if (size > bytes.size() - offset) {
            ranOut = true;
            size = bytes.size() - offset;
        }
        const std::string_view taken = bytes.substr(offset, size);
        offset += size;
        return taken;
    }
    std::uint8_t U8() {
        const std::string_view taken = Take(1);
        return taken.empty() ? 0 : static_cast<std::uint8_t>(taken[0]);
    }
    std::uint16_t U16() {
        // Read in its own statement because the operands of | have no fixed order of evaluation,
        // and the low byte must come first.
        const std::uint8_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    std::uint32_t U32() {
        const std::uint16_t low = U16();
        // Widened before the shift, since a 16-bit value would otherwise be shifted as a signed
        // int and could overflow.
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::string Text(std::size_t size) { return std::string(Take(size)); }
    std::string CountedText() { return Text(U16()); }
};

template <std::size_t N> void TakeBytes(Cursor& in, std::array<std::uint8_t, N>& out) {
    for (std::uint8_t& byte : out) byte = in.U8();
}

// Decodes as far as the bytes go; the cursor tells whether they ran out.
Design Decode(Cursor& in) {
    const std::string_view bytes = in.bytes;
    Design d;
    d.version = in.Text(5);
    d.designType = in.U8();
    d.unusedByte = in.U8();
    in.Take(2);
    TakeBytes(in, d.clanFactionFlags);
    in.Take(1);
    TakeBytes(in, d.isFactionFlags);
    in.Take(1);
    d.tonnage = in.U16();
    d.mechName = in.CountedText();
    d.modelName = in.CountedText();

    d.era = in.U16();
    d.rulesLevel = in.U16();
    d.cost = static_cast<std::int32_t>(in.U32());
    in.Take(22);
    // The string is 16 bytes shorter than the stored length, in 16 bits, so the
    // builder's default length gives the stored one back.
    const auto bf2StringLength = static_cast<std::uint16_t>(in.U16() - 16);
    in.Take(2);
    for (std::size_t i = 0; i < d.bf2Values.size(); ++i) {
        const std::size_t width = i < 5 ? 2 : 1;
        d.bf2Values[i] = in.Text(width);
        // Pads a value that the file cuts short, because BuildHmp writes values as they are and
        // relies on their widths.
        d.bf2Values[i].resize(width, '\0');
    }
    in.Take(3);
    // A stored length below 16 wraps: 10 gives 65530, which normally runs out of bytes. If the
    // file does hold that many, 65530 + 16 wraps back to 10 when built.
    d.bf2String = in.Text(bf2StringLength);

    for (std::uint16_t* value :
         {&d.techBase, &d.config, &d.structureType, &d.engineRating, &d.engineType, &d.walkMP,
          &d.jumpMP, &d.heatSinkCount, &d.heatSinkType, &d.armorType})
        *value = in.U16();
    for (std::uint16_t& front : d.armor) {
        in.U16();
        front = in.U16();
        in.U16();
    }
    for (std::uint16_t& rear : d.rearArmor) rear = in.U16();
    d.myomerType = in.U16();

    const std::uint16_t weaponCount = in.U16();
    // Stopping at ranOut keeps a short file with a count of 65535 from adding thousands of zero
    // entries. The entry in which the bytes run out is still added.
    for (int i = 0; i < weaponCount && !in.ranOut; ++i) {
        Weapon weapon;
        for (std::uint16_t* value :
             {&weapon.count, &weapon.typeCode, &weapon.locationCode, &weapon.ammo, &weapon.extra})
            *value = in.U16();
        weapon.text = in.CountedText();
        // weaponCount stays unset, as do the text lengths, so BuildHmp stores the sizes of what
        // was actually read.
        d.weapons.push_back(std::move(weapon));
    }
    for (auto& location : d.slots)
        for (SlotCode& code : location) code = in.U32();
    // Returning here leaves the default header of nine zero bytes and an empty fluff text, so a
    // salvaged design still builds with a full header.
    if (in.ranOut) return d;

    // A file may end inside this header without counting as cut short: with 4 bytes left, the
    // header is those 4 and the fluff is empty.
    const std::size_t headerSize = std::min<std::size_t>(9, bytes.size() - in.offset);
    d.fluffHeader = in.Text(headerSize);
    // The fluff has no stored length; it is whatever remains.
    d.fluff = std::string(bytes.substr(in.offset));
    return d;
}

} // namespace

std::optional<Design> ParseHmp(std::string_view bytes) {
    Cursor in{bytes};
    Design d = Decode(in);
    // Checked once after all reads, which works because ranOut is never cleared.
    if (in.ranOut) return std::nullopt;
    return d;
}

Design SalvageHmp(std::string_view bytes) {
    Cursor in{bytes};
    return Decode(in);
}

} // namespace hmp_builder
