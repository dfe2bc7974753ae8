// The HMP reader: fields are read in file order, each trace line written as soon as
// the values it shows have been read.
#include "hmp/design_reader.h"

#include <cstring>

#include "hmp/byte_reader.h"
#include "tables/code_tables.h"
#include "tables/slot_section.h"
#include "tables/value_texts.h"

namespace {

constexpr std::uint8_t kDashByte = 0x97;    // the code page's dash, stored in BF2 values
constexpr std::size_t kFluffHeaderSize = 9; // the fluff section's start means nothing to us

// A conditional line: written only when the value has a text in the trace.
void PutTraceLine(std::FILE* trace, const ValueText* row) {
    if (const char* text = TraceText(row)) std::fprintf(trace, "%s\n", text);
}

// A text of `length` stored bytes, of which the design keeps at most 255; the rest is
// passed over so that the next field starts where the stored length puts it.
void ReadText(ByteReader& in, std::uint16_t length, char (&text)[kMaxTextLength + 1]) {
    const std::size_t kept = length < kMaxTextLength ? length : kMaxTextLength;
    ReadBytes(in, text, kept);
    text[kept] = '\0';
    Skip(in, length - kept);
}

void ReadNames(ByteReader& in, MechDesign& design, std::FILE* trace) {
    const std::uint16_t mechNameLength = ReadU16(in);
    std::fprintf(trace, "Name Length: %i\n", mechNameLength);
    ReadText(in, mechNameLength, design.mechName);
    std::fprintf(trace, "Mech Name: %s\n", design.mechName);

    const std::uint16_t modelNameLength = ReadU16(in);
    std::fprintf(trace, "Model Name Length: %i\n", modelNameLength);
    ReadText(in, modelNameLength, design.modelName);
    std::fprintf(trace, "Model Name: %s\n", design.modelName);
}

// The block behind the model name: era, rules level, cost, the BF2 values and string.
void ReadRulesEraCostAndBf2(ByteReader& in, MechDesign& design, std::FILE* trace) {
    std::uint8_t block[34];
    ReadBytes(in, block, sizeof block);
    design.era = U16At(block + 0);
    design.rulesLevel = U16At(block + 2);
    design.cost = static_cast<std::int32_t>(U32At(block + 4));
    // block + 8 to + 29 and + 32, + 33 are not used
    const std::uint16_t bf2Length = U16At(block + 30);
    std::fprintf(trace,
                 "Cost:%i\n"
                 "Rules Level: %i\n"
                 "Year/Era: %i\n",
                 static_cast<int>(design.cost), design.rulesLevel, design.era);

    for (int i = 0; i < 6; ++i) {
        char* value = design.bf2Values[i];
        const std::size_t width = i < 5 ? 2 : 1;
        ReadBytes(in, value, width);
        value[width] = '\0';
        // The dash stands behind a digit, or alone in the one-character value.
        char& last = value[width - 1];
        if (static_cast<std::uint8_t>(last) == kDashByte) last = '-';
    }
    std::fprintf(trace, "BF2: %s %s %s %s %s  %s\n", design.bf2Values[0], design.bf2Values[1],
                 design.bf2Values[2], design.bf2Values[3], design.bf2Values[4],
                 design.bf2Values[5]);
    Skip(in, 3); // not used

    // The stored length counts 16 bytes more than the string holds (in 16 bits).
    ReadText(in, static_cast<std::uint16_t>(bf2Length - 16), design.bf2String);
    std::fprintf(trace, "BF2String: %s\n", design.bf2String);
}

void ReadChassis(ByteReader& in, MechDesign& design, std::FILE* trace) {
    design.techBase = ReadU16(in);
    std::uint8_t block[18];
    ReadBytes(in, block, sizeof block);
    design.config = U16At(block + 0);
    design.structureType = U16At(block + 2);
    design.engineRating = U16At(block + 4);
    design.engineType = U16At(block + 6);
    design.walkMP = U16At(block + 8);
    design.jumpMP = U16At(block + 10);
    design.heatSinkCount = U16At(block + 12);
    design.heatSinkType = U16At(block + 14);
    design.armorType = U16At(block + 16);

    PutTraceLine(trace, RowFor(kTechBaseTexts, design.techBase));
    PutTraceLine(trace, RowFor(kConfigTexts, design.config));
    PutTraceLine(trace, RowFor(kStructureTexts, design.structureType));
    std::fprintf(trace, "Engine Rating: %i\n", design.engineRating);
    PutTraceLine(trace, RowFor(kEngineTexts, design.engineType));
    std::fprintf(trace,
                 "WalkMP: %i\n"
                 "JumpMP: %i\n"
                 "Heatsinks: %i\n",
                 design.walkMP, design.jumpMP, design.heatSinkCount);
    PutTraceLine(trace, HeatSinkRow(design.heatSinkType, design.techBase));
    PutTraceLine(trace, RowFor(kArmorTexts, design.armorType));
}

// Nine groups of three numbers: groups 1 to 8 hold a location's front armor in the
// middle number, group 9 the three rear armor values.
void ReadArmor(ByteReader& in, MechDesign& design, std::FILE* trace) {
    std::uint8_t block[54];
    ReadBytes(in, block, sizeof block);
    for (int location = 0; location < LocationCount; ++location)
        design.armor[location] = U16At(block + 6 * location + 2);
    for (int rear = 0; rear < 3; ++rear) design.rearArmor[rear] = U16At(block + 48 + 2 * rear);

    const std::uint16_t* front = design.armor;
    std::fprintf(
        trace, "Armor: LA:%i RA:%i LL:%i RL:%i LT:%i RT:%i CT:%i HD:%i LR:%i RR:%i CR:%i\n",
        front[LeftArm], front[RightArm], front[LeftLeg], front[RightLeg], front[LeftTorso],
        front[RightTorso], front[CenterTorso], front[Head], design.rearArmor[RearLeftTorso],
        design.rearArmor[RearRightTorso], design.rearArmor[RearCenterTorso]);
}

// Copies a weapon entry's text to the trace up to its first zero byte, keeps up to
// kMaxTextLength bytes of it in `kept` (when given), and passes over all `length`
// bytes of it, holding no more than a small buffer at a time.
void ReadEntryText(ByteReader& in, std::uint16_t length, char* kept, std::FILE* trace) {
    char chunk[1024];
    std::size_t keptLength = 0;
    bool ended = false; // a zero byte has been met: the rest is not shown
    std::size_t left = length;
    while (left > 0 && !ended) {
        const std::size_t want = left < sizeof chunk ? left : sizeof chunk;
        const std::size_t got = ReadUpTo(in, chunk, want);
        const void* zero = std::memchr(chunk, '\0', got);
        const std::size_t shown = zero ? static_cast<const char*>(zero) - chunk : got;
        std::fwrite(chunk, 1, shown, trace);
        if (kept != nullptr && keptLength < kMaxTextLength) {
            const std::size_t room = kMaxTextLength - keptLength;
            const std::size_t taken = shown < room ? shown : room;
            std::memcpy(kept + keptLength, chunk, taken);
            keptLength += taken;
        }
        ended = zero != nullptr || got < want; // bytes past the end of the file are zero
        left -= got;
    }
    if (kept != nullptr) kept[keptLength] = '\0';
    if (left > 0) Skip(in, left);
}

// Every entry the file claims is read (so the slot codes are found where the file
// puts them) and traced; the design keeps the first kMaxWeapons of them.
void ReadWeapons(ByteReader& in, MechDesign& design, std::FILE* trace) {
    std::uint8_t block[4];
    ReadBytes(in, block, sizeof block);
    design.myomerType = U16At(block + 0);
    design.weaponCount = U16At(block + 2);
    PutTraceLine(trace, RowFor(kMyomerTexts, design.myomerType));
    std::fprintf(trace, "Number of Weapons: %i\n", design.weaponCount);

    for (int i = 0; i < design.weaponCount; ++i) {
        std::uint8_t fields[12];
        ReadBytes(in, fields, sizeof fields);
        // Entries past the design's rows are read into a scratch entry, only for the trace.
        WeaponEntry scratch;
        WeaponEntry& entry = i < kMaxWeapons ? design.weapons[i] : scratch;
        entry.count = U16At(fields + 0);
        entry.typeCode = U16At(fields + 2);
        entry.locationCode = U16At(fields + 4);
        entry.ammo = U16At(fields + 6);
        entry.extra = U16At(fields + 8);
        const std::uint16_t textLength = U16At(fields + 10);

        std::fprintf(trace, "Weapon #%i : %i %s %s Ammo:%i ?%i ", i, entry.count,
                     EquipmentName(entry.typeCode, design.techBase).c_str(),
                     LocationName(entry.locationCode).c_str(), entry.ammo, entry.extra);
        ReadEntryText(in, textLength, i < kMaxWeapons ? entry.text : nullptr, trace);
        design.unnamedCodes += !IsNamedEquipment(entry.typeCode, design.techBase);
        design.unnamedCodes += !IsNamedLocation(entry.locationCode);
        std::fputc('\n', trace);
    }
    std::fputs("\nCritical Slots:\n\n", trace);
}

// Eight blocks of twelve codes, in the file's location order.
void ReadCriticalSlots(ByteReader& in, MechDesign& design, std::FILE* trace) {
    for (int location = 0; location < LocationCount; ++location) {
        std::uint8_t block[4 * kSlotsPerLocation];
        ReadBytes(in, block, sizeof block);
        SlotCode(&slots)[kSlotsPerLocation] = design.criticalSlots[location];
        for (int slot = 0; slot < kSlotsPerLocation; ++slot) {
            slots[slot] = U32At(block + 4 * slot);
            design.unnamedCodes += !IsNamedEquipment(slots[slot], design.techBase);
        }
        PutSlotSection(trace, static_cast<Location>(location), slots, design.techBase);
    }
}

} // namespace

void ReadDesign(ByteReader& in, MechDesign& design, std::FILE* trace) {
    design.unnamedCodes = 0;
    ReadBytes(in, design.version, 5);
    design.version[5] = '\0';
    std::fprintf(trace, "Version: %s\n", design.version);

    std::uint8_t header[14]; // offsets 5 to 18
    ReadBytes(in, header, sizeof header);
    design.designType = header[0];
    // offsets 6 to 8 are not used
    std::memcpy(design.clanFactionFlags, header + 4, 3);
    // offset 12 is not used
    std::memcpy(design.isFactionFlags, header + 8, 3);
    // offset 16 is not used
    design.tonnage = U16At(header + 12);
    PutTraceLine(trace, RowFor(kDesignTypeTexts, design.designType));
    const std::uint8_t* clan = design.clanFactionFlags;
    const std::uint8_t* is = design.isFactionFlags;
    std::fprintf(trace,
                 "Clan Flags: %s\n"
                 "IS Flags: %s\n",
                 ClanFactions(clan[0], clan[1], clan[2]).c_str(),
                 InnerSphereFactions(is[0], is[1], is[2]).c_str());

    ReadNames(in, design, trace);
    ReadRulesEraCostAndBf2(in, design, trace);
    ReadChassis(in, design, trace);
    ReadArmor(in, design, trace);
    ReadWeapons(in, design, trace);
    ReadCriticalSlots(in, design, trace);

    std::fprintf(trace, "Tonnage:%i\n\n", design.tonnage);
}

void PassFluffHeader(ByteReader& in) { Skip(in, kFluffHeaderSize); }
