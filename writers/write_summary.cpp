// The summary of a design as one line of JSON, which the page reads for its catalogue
// and its sheets.
#include "writers/write_summary.h"

#include <string>

#include "tables/code_tables.h"
#include "tables/value_texts.h"

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; above them it is Latin-1. Its
// five bytes without a character are given the C1 control of their value, as a
// browser's decoder of Windows-1252 does.
constexpr std::uint16_t kCharacters80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code point of a Windows-1252 byte: 0x80 takes entry 0, which is 0x20AC, while 0xE9 lies
// outside the table and is returned unchanged, because Latin-1 bytes equal their code points.
unsigned CharacterOf(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kCharacters80To9F[byte - 0x80] : byte;
}

// A value's text, or null where the table has none.
void PutTextOrNull(std::FILE* out, const char* text) {
    // Written without quotes, so that a reader can tell a missing value from an empty text.
    if (text == nullptr)
        std::fputs("null", out);
    else
        PutJsonString(out, text);
}

// Puts a key and its colon but no comma: the caller separates the members.
void PutName(std::FILE* out, const char* name) {
    PutJsonString(out, name);
    std::fputc(':', out);
}

// The locations as the MTF file lists their armor and their slots.
constexpr Location kSheetOrder[] = {LeftArm,     RightArm, LeftTorso, RightTorso,
                                    CenterTorso, Head,     LeftLeg,   RightLeg};

// The rear armor of a location that has one, else -1.
int RearArmorOf(const MechDesign& design, Location location) {
    // The stored points are unsigned 16-bit values, so -1 can't be mistaken for one of them; 0 is
    // a real value.
    switch (location) {
    case LeftTorso: return design.rearArmor[RearLeftTorso];
    case RightTorso: return design.rearArmor[RearRightTorso];
    case CenterTorso: return design.rearArmor[RearCenterTorso];
    default: return -1;
    }
}

// Sums every element of both arrays, front and rear, in a long, so that the total is not held to
// the 16 bits of one entry.
long ArmorTotal(const MechDesign& design) {
    long total = 0;
    for (std::uint16_t points : design.armor) total += points;
    for (std::uint16_t points : design.rearArmor) total += points;
    return total;
}

// Ends with a comma after its last member, as PutWeapons and PutSlots do, so another member must
// follow each of them or the line is no longer valid JSON.
void PutArmor(std::FILE* out, const MechDesign& design) {
    std::fputs("\"armor\":[", out);
    // Empty for the first location and a comma from then on, which leaves none before the closing
    // bracket.
    const char* separator = "";
    for (Location location : kSheetOrder) {
        std::fprintf(out, "%s{\"location\":", separator);
        PutJsonString(out, NameOfLocation(location));
        std::fprintf(out, ",\"front\":%u", static_cast<unsigned>(design.armor[location]));
        // A location without rear armor gets no "rear" key at all, while one whose rear armor is 0
        // gets "rear":0.
        if (const int rear = RearArmorOf(design, location); rear >= 0)
            std::fprintf(out, ",\"rear\":%d", rear);
        std::fputc('}', out);
        separator = ",";
    }
    std::fprintf(out, "],\"armorTotal\":%ld,", ArmorTotal(design));
}

// The rows that the MTF file's weapons list gives.
int WeaponRows(const MechDesign& design) {
    // The stored count may be larger than kMaxWeapons; cutting it here keeps the loop over
    // design.weapons within that limit.
    return design.weaponCount < kMaxWeapons ? design.weaponCount : kMaxWeapons;
}

void PutWeapons(std::FILE* out, const MechDesign& design) {
    const int rows = WeaponRows(design);
    // Both counts are written: the first matches the length of the array, the second is the
    // design's own number, so a list that was cut short can be recognised.
    std::fprintf(out, "\"weaponCount\":%d,\"storedWeaponCount\":%u,\"weapons\":[", rows,
                 static_cast<unsigned>(design.weaponCount));
    for (int i = 0; i < rows; ++i) {
        const WeaponEntry& weapon = design.weapons[i];
        std::fprintf(out, "%s{\"count\":%u,\"name\":", i ? "," : "",
                     static_cast<unsigned>(weapon.count));
        // The temporary string lives until the end of this statement, long enough for its c_str()
        // to be written.
        PutJsonString(out, EquipmentName(weapon.typeCode, design.techBase).c_str());
        std::fputs(",\"location\":", out);
        PutJsonString(out, LocationName(weapon.locationCode).c_str());
        std::fprintf(out, ",\"ammo\":%u,\"extra\":%u,\"text\":", static_cast<unsigned>(weapon.ammo),
                     static_cast<unsigned>(weapon.extra));
        PutJsonString(out, weapon.text);
        std::fputc('}', out);
    }
    std::fputs("],", out);
}

void PutSlots(std::FILE* out, const MechDesign& design) {
    std::fputs("\"slots\":[", out);
    const char* separator = "";
    for (Location location : kSheetOrder) {
        std::fprintf(out, "%s{\"location\":", separator);
        PutJsonString(out, NameOfLocation(location));
        std::fputs(",\"items\":[", out);
        // Every slot gets an item, so an item's place in the array is its slot number, counted
        // from 0.
        for (int slot = 0; slot < kSlotsPerLocation; ++slot) {
            if (slot) std::fputc(',', out);
            const SlotCode code = design.criticalSlots[location][slot];
            PutJsonString(out, EquipmentName(code, design.techBase).c_str());
        }
        std::fputs("]}", out);
        separator = ",";
    }
    std::fputs("],", out);
}

} // namespace

void PutJsonString(std::FILE* out, const char* text) {
    // The string is put together in memory and written with one fputs. It can hold no zero byte,
    // since the loop stops at the first one.
    std::string escaped = "\"";
    for (const char* at = text; *at != '\0'; ++at) {
        // Where char is signed, a byte such as 0xE9 would be negative and fail the range tests
        // below, so it is compared as unsigned.
        const auto byte = static_cast<unsigned char>(*at);
        switch (byte) {
        // Each continue moves on to the next byte of the text; only bytes without a short escape
        // reach the code after the switch.
        case '"': escaped += "\\\""; continue;
        case '\\': escaped += "\\\\"; continue;
        case '\b': escaped += "\\b"; continue;
        case '\f': escaped += "\\f"; continue;
        case '\n': escaped += "\\n"; continue;
        case '\r': escaped += "\\r"; continue;
        case '\t': escaped += "\\t"; continue;
        default: break;
        }
        // Plain ASCII goes out as it is, 0x7F included, which JSON does not require to be escaped.
        if (byte >= 0x20 && byte < 0x80) {
            escaped += static_cast<char>(byte);
            continue;
        }
        char unicode[8];
        std::snprintf(unicode, sizeof unicode, "\\u%04x", CharacterOf(byte));
        escaped += unicode;
    }
    escaped += '"';
    std::fputs(escaped.c_str(), out);
}

// Writes the object from its opening brace to the line end, member by member. The commas stand
// partly in the format strings and partly in calls of their own, so moving a member means checking
// the separators on both sides of it.
void WriteSummaryJson(std::FILE* out, const MechDesign& design) {
    std::fputc('{', out);
    PutName(out, "chassis");
    PutJsonString(out, design.mechName);
    std::fputc(',', out);
    PutName(out, "model");
    PutJsonString(out, design.modelName);
    std::fprintf(out, ",\"mass\":%u,", static_cast<unsigned>(design.tonnage));
    PutName(out, "techBase");
    PutTextOrNull(out, TraceText(RowFor(kTechBaseTexts, design.techBase)));
    std::fprintf(out, ",\"era\":%u,\"rulesLevel\":%u,", static_cast<unsigned>(design.era),
                 static_cast<unsigned>(design.rulesLevel));
    PutName(out, "config");
    PutTextOrNull(out, MtfText(RowFor(kConfigTexts, design.config)));
    std::fprintf(out, ",\"engineRating\":%u,", static_cast<unsigned>(design.engineRating));
    PutName(out, "engineType");
    PutTextOrNull(out, MtfText(RowFor(kEngineTexts, design.engineType)));
    std::fputc(',', out);
    PutName(out, "structure");
    PutTextOrNull(out, MtfText(RowFor(kStructureTexts, design.structureType)));
    std::fputc(',', out);
    PutName(out, "myomer");
    PutTextOrNull(out, MtfText(RowFor(kMyomerTexts, design.myomerType)));
    std::fprintf(out, ",\"walkMP\":%u,\"jumpMP\":%u,\"heatSinks\":%u,",
                 static_cast<unsigned>(design.walkMP), static_cast<unsigned>(design.jumpMP),
                 static_cast<unsigned>(design.heatSinkCount));
    PutName(out, "heatSinkType");
    PutTextOrNull(out, MtfText(HeatSinkRow(design.heatSinkType, design.techBase)));
    std::fputc(',', out);
    PutName(out, "armorType");
    PutTextOrNull(out, MtfText(RowFor(kArmorTexts, design.armorType)));
    std::fputc(',', out);
    // These three bring their own keys and closing commas, so nothing is put between them.
    PutArmor(out, design);
    PutWeapons(out, design);
    PutSlots(out, design);
    // The last members, with no comma after them. The casts make the arguments fit %ld and %lu
    // whatever the width of the fields, and the line end sends the record out when the stream is
    // line buffered.
    std::fprintf(out, "\"cost\":%ld,\"unnamedCodes\":%lu}\n", static_cast<long>(design.cost),
                 static_cast<unsigned long>(design.unnamedCodes));
}
