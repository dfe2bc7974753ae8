// The fuzzer's mutator: it knows the fields of an HMP file. An input is decoded into
// the builder's fields (one that ends too soon as far as its bytes go, half the time),
// one to three fields are changed, and the file is laid out anew, so that weapon
// entries, slot codes and fluff text change far more often than flips of random bytes
// would manage, and every length and count still agrees with what follows it, unless a
// mutation makes it claim more or less on purpose. One time in eight, and for the other
// half of the inputs that end too soon, libFuzzer's own byte mutations are used
// instead, so that damaged layouts stay within reach.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "tests/support/hmp_builder.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using hmp_builder::Design;
using hmp_builder::Weapon;
using Random = std::minstd_rand;

bool OneIn(Random& random, unsigned n) { return random() % n == 0; }

template <typename T> T Below(Random& random, T n) { return static_cast<T>(random() % n); }

std::uint16_t Any16(Random& random) { return static_cast<std::uint16_t>(random()); }

// Values that sit on an edge of some field: small counts, the 255 and 256 of the
// design's texts and rows, the 16 of the BF2 length, the ends of 16 bits.
std::uint16_t Edge16(Random& random) {
    static constexpr std::uint16_t kEdges[] = {
        0, 1, 2, 3, 15, 16, 17, 254, 255, 256, 257, 271, 272, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
    return OneIn(random, 4) ? Any16(random) : kEdges[Below(random, std::size(kEdges))];
}

// An enumerated value: mostly one of the listed ones or just past them.
std::uint16_t EnumValue(Random& random, std::uint16_t listedUpTo) {
    if (OneIn(random, 8)) return Edge16(random);
    return Below<std::uint16_t>(random, listedUpTo + 2);
}

// Item codes: both equipment lists lie below 700; now and then any code at all.
std::uint16_t ItemCode(Random& random) {
    return OneIn(random, 16) ? Any16(random) : Below<std::uint16_t>(random, 700);
}

// A slot code: an item with none, the rear, a split or an ammunition count of its
// flag bits set.
SlotCode SlotCodeFor(Random& random) {
    const SlotCode item = ItemCode(random);
    switch (Below(random, 5)) {
    case 0:
        return item | kRearFlag;
    case 1:
        return item | (static_cast<SlotCode>(1u + Below(random, 0x7FFFu)) << 17); // split
    case 2:
        return item | (static_cast<SlotCode>(Below(random, 256u)) << 16); // ammunition count
    case 3:
        return static_cast<SlotCode>(random() << 1 | (random() & 1)); // any 32 bits
    default:
        return item;
    }
}

// Bytes that mean something to a text's reader or writer: the end of a printed text,
// the code page's dash, and what the fluff writer turns into line ends.
char TextByte(Random& random) {
    static constexpr char kBytes[] = {'\0', '\r', '\n', '.', '\x97', '\x1A', '\xFF', ' ', 'A', '7'};
    return OneIn(random, 3) ? static_cast<char>(random())
                            : kBytes[Below(random, std::size(kBytes))];
}

// Changes a text: libFuzzer's byte mutations over it, a byte that means something put
// in or taken out, or a length at an edge (the design keeps 255 bytes of a name).
void MutateText(std::string& text, Random& random, std::size_t maxSize) {
    switch (Below(random, 4)) {
    case 0: {
        const std::size_t size = text.size();
        text.resize(std::max<std::size_t>(size + 16, 64));
        text.resize(
            LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(text.data()), size, text.size()));
        break;
    }
    case 1:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(Below(random, text.size() + 1)),
                    TextByte(random));
        break;
    case 2:
        if (!text.empty()) text.erase(Below(random, text.size()), 1 + Below(random, 8u));
        break;
    default:
        text.resize(std::min<std::size_t>(Edge16(random) % 300, maxSize), TextByte(random));
        break;
    }
}

// A length or count that claims other than what follows it; mostly a little more or
// less, now and then as much as 16 bits hold.
std::uint16_t Claim(Random& random, std::size_t real) {
    if (OneIn(random, 8)) return Edge16(random);
    const int off = static_cast<int>(Below(random, 9u)) - 4;
    return static_cast<std::uint16_t>(static_cast<int>(real) + (off == 0 ? 1 : off));
}

Weapon AnyWeapon(Random& random) {
    Weapon weapon;
    weapon.count = OneIn(random, 4) ? Edge16(random) : Below<std::uint16_t>(random, 4);
    weapon.typeCode = ItemCode(random);
    weapon.locationCode = OneIn(random, 8) ? Any16(random) : Below<std::uint16_t>(random, 18);
    weapon.ammo = OneIn(random, 2) ? 0 : Edge16(random);
    weapon.extra = OneIn(random, 4) ? Any16(random) : 0;
    if (OneIn(random, 4)) weapon.text = std::string(1 + Below(random, 20u), TextByte(random));
    return weapon;
}

void MutateHeader(Design& d, Random& random) {
    switch (Below(random, 5)) {
    case 0:
        d.designType = static_cast<std::uint8_t>(EnumValue(random, 3));
        break;
    case 1:
        d.clanFactionFlags[Below(random, 3)] ^= static_cast<std::uint8_t>(1u << Below(random, 8));
        break;
    case 2:
        d.isFactionFlags[Below(random, 3)] ^= static_cast<std::uint8_t>(1u << Below(random, 8));
        break;
    case 3:
        d.version[Below<std::size_t>(random, 5)] = TextByte(random);
        break;
    default:
        d.unusedByte = static_cast<std::uint8_t>(random());
        break;
    }
}

void MutateTexts(Design& d, Random& random) {
    switch (Below(random, 3)) {
    case 0:
        return MutateText(d.mechName, random, 4096);
    case 1:
        return MutateText(d.modelName, random, 4096);
    default:
        return MutateText(d.bf2String, random, 4096);
    }
}

void MutateBf2Values(Design& d, Random& random) {
    std::string& value = d.bf2Values[Below<std::size_t>(random, 6)];
    static constexpr char kBytes[] = {'0', '1', '5', '9', '-', '\x97', '\0'};
    char& byte = value[Below(random, value.size())];
    byte =
        OneIn(random, 4) ? static_cast<char>(random()) : kBytes[Below(random, std::size(kBytes))];
}

// Tech base, configuration and the other enumerated fields, each up to its last listed
// value (Omnimech configurations are 10 and 11).
void MutateEnums(Design& d, Random& random) {
    switch (Below(random, 7)) {
    case 0:
        d.techBase = EnumValue(random, 2);
        break;
    case 1:
        d.config = OneIn(random, 3) ? static_cast<std::uint16_t>(10 + Below(random, 3))
                                    : EnumValue(random, 3);
        break;
    case 2:
        d.structureType = EnumValue(random, 4);
        break;
    case 3:
        d.engineType = EnumValue(random, 4);
        break;
    case 4:
        d.heatSinkType = EnumValue(random, 2);
        break;
    case 5:
        d.armorType = EnumValue(random, 8);
        break;
    default:
        d.myomerType = EnumValue(random, 2);
        break;
    }
}

void MutateNumbers(Design& d, Random& random) {
    std::uint16_t* const numbers[] = {&d.tonnage,
                                      &d.era,
                                      &d.rulesLevel,
                                      &d.engineRating,
                                      &d.walkMP,
                                      &d.jumpMP,
                                      &d.heatSinkCount,
                                      &d.armor[Below(random, d.armor.size())],
                                      &d.rearArmor[Below(random, d.rearArmor.size())]};
    if (OneIn(random, 10)) {
        d.cost = static_cast<std::int32_t>(static_cast<std::uint32_t>(random() << 1 ^ random()));
        return;
    }
    *numbers[Below(random, std::size(numbers))] = Edge16(random);
}

void MutateClaims(Design& d, Random& random) {
    switch (Below(random, 5)) {
    case 0:
        d.mechNameLength = Claim(random, d.mechName.size());
        break;
    case 1:
        d.modelNameLength = Claim(random, d.modelName.size());
        break;
    case 2:
        d.bf2Length = Claim(random, d.bf2String.size() + 16);
        break;
    case 3:
        d.weaponCount = Claim(random, d.weapons.size());
        break;
    default:
        if (!d.weapons.empty()) {
            Weapon& weapon = d.weapons[Below(random, d.weapons.size())];
            weapon.textLength = Claim(random, weapon.text.size());
        }
        break;
    }
}

void MutateWeapons(Design& d, Random& random) {
    std::vector<Weapon>& weapons = d.weapons;
    const auto at = [&](std::size_t size) {
        return weapons.begin() + static_cast<std::ptrdiff_t>(Below(random, size));
    };
    switch (weapons.empty() ? 0 : Below(random, 6)) {
    case 0:
        weapons.insert(at(weapons.size() + 1), AnyWeapon(random));
        break;
    case 1:
        weapons.erase(at(weapons.size()));
        break;
    case 2: { // a copy of an entry, so that its fields meet each other elsewhere
        const Weapon copy = weapons[Below(random, weapons.size())];
        weapons.insert(at(weapons.size() + 1), copy);
        break;
    }
    case 3: { // the design keeps 256 rows: lists around that size
        Weapon last = weapons.back();
        last.text.clear(); // 258 copies of a long text would outgrow the input
        weapons.resize(254 + Below(random, 5u), last);
        break;
    }
    case 4:
        MutateText(weapons[Below(random, weapons.size())].text, random, 1024);
        break;
    default: {
        Weapon& weapon = weapons[Below(random, weapons.size())];
        std::uint16_t* const fields[] = {&weapon.count, &weapon.typeCode, &weapon.locationCode,
                                         &weapon.ammo, &weapon.extra};
        std::uint16_t& field = *fields[Below(random, std::size(fields))];
        field = &field == &weapon.typeCode ? ItemCode(random) : Edge16(random);
        break;
    }
    }
}

void MutateSlots(Design& d, Random& random) {
    auto& location = d.slots[Below(random, d.slots.size())];
    if (OneIn(random, 8)) {
        location = d.slots[Below(random, d.slots.size())]; // one location's items in another
        return;
    }
    location[Below(random, location.size())] = SlotCodeFor(random);
}

void MutateFluff(Design& d, Random& random) {
    if (OneIn(random, 8)) {
        d.fluffHeader.resize(Below(random, 10u), '\0'); // a file that ends in the header
        if (d.fluffHeader.size() < 9) d.fluff.clear();
        return;
    }
    d.fluffHeader.resize(9, '\0');
    MutateText(d.fluff, random, 8192);
}

using FieldMutation = void (*)(Design&, Random&);

// Each kind of field as often as the others, but for the claims, which make damaged
// files of whole ones, and the weapon entries and slots, which matter most.
constexpr FieldMutation kMutations[] = {
    MutateHeader,  MutateTexts,   MutateBf2Values, MutateEnums, MutateNumbers, MutateClaims,
    MutateWeapons, MutateWeapons, MutateSlots,     MutateSlots, MutateFluff,   MutateFluff,
};

// Lays the design out into `data`; 0 when it does not fit. Now and then the file is
// cut short, anywhere.
std::size_t Store(const Design& d, Random& random, std::uint8_t* data, std::size_t maxSize) {
    std::string bytes = hmp_builder::BuildHmp(d);
    if (OneIn(random, 32)) bytes.resize(Below(random, bytes.size() + 1));
    if (bytes.size() > maxSize) return 0;
    std::memcpy(data, bytes.data(), bytes.size());
    return bytes.size();
}

// Where the weapon count lies, found as the reader finds it (bytes past the end read as
// zero); nothing when the file ends before it.
std::optional<std::size_t> WeaponCountOffset(const std::uint8_t* data, std::size_t size) {
    const auto u16At = [&](std::size_t offset) -> std::size_t {
        const unsigned low = offset < size ? data[offset] : 0;
        const unsigned high = offset + 1 < size ? data[offset + 1] : 0;
        return low | high << 8;
    };
    const std::size_t modelLengthAt = 21 + u16At(19); // behind the mech name
    const std::size_t b = modelLengthAt + 2 + u16At(modelLengthAt);
    const std::size_t c = b + 48 + static_cast<std::uint16_t>(u16At(b + 30) - 16);
    const std::size_t countOffset = c + 76;
    if (countOffset + 2 > size) return std::nullopt;
    return countOffset;
}

// Claims are cheap to make and dear to run: every entry past the end of the file is
// read as zeros and traced, all alike, and an input of a few hundred bytes that claims
// 65535 of them takes 900 times as long as an ordinary one. Left alone, such inputs
// breed more of their kind (a byte mutation elsewhere keeps the claim) until they take
// most of the run. So a claim of more than 256 entries past the end is mostly brought
// back to what the file holds, and kept one time in 16.
void CurbWeaponClaim(std::uint8_t* data, std::size_t size, Random& random) {
    const std::optional<std::size_t> offset = WeaponCountOffset(data, size);
    if (!offset) return;
    const std::size_t count = data[*offset] | data[*offset + 1] << 8;
    const std::size_t held = (size - *offset - 2) / 12; // entries of twelve bytes, or more
    if (count <= held + kMaxWeapons || OneIn(random, 16)) return;
    const std::size_t curbed = std::min<std::size_t>(held + Below(random, 4u), 0xFFFF);
    data[*offset] = static_cast<std::uint8_t>(curbed);
    data[*offset + 1] = static_cast<std::uint8_t>(curbed >> 8);
}

std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The design of a whole layout, or half the time what can be saved of a cut one.
std::optional<Design> Decode(const std::uint8_t* data, std::size_t size, Random& random) {
    std::optional<Design> design = hmp_builder::ParseHmp(BytesOf(data, size));
    if (!design && OneIn(random, 2)) design = hmp_builder::SalvageHmp(BytesOf(data, size));
    return design;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    Random random(seed);
    std::optional<Design> design = OneIn(random, 8) ? std::nullopt : Decode(data, size, random);
    std::size_t mutated = 0;
    if (design) {
        // A salvaged design has no fluff text, nor have many designs: give it one often.
        if (design->fluff.size() < 2 && OneIn(random, 2)) MutateFluff(*design, random);
        for (unsigned n = 1 + Below(random, 3u); n > 0; --n)
            kMutations[Below(random, std::size(kMutations))](*design, random);
        mutated = Store(*design, random, data, maxSize);
    }
    if (mutated == 0) mutated = LLVMFuzzerMutate(data, size, maxSize);
    CurbWeaponClaim(data, mutated, random);
    return mutated;
}

// Two designs (decoded as for a mutation) give one: each group of fields from one or
// the other, and the weapon list as the front of one followed by the back of the other.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
    Random random(seed);
    std::optional<Design> first = Decode(data1, size1, random);
    const std::optional<Design> second = Decode(data2, size2, random);
    if (!first || !second) return 0; // libFuzzer tries another mutation
    Design& d = *first;
    const Design& other = *second;
    if (OneIn(random, 2)) {
        d.techBase = other.techBase;
        d.config = other.config;
    }
    if (OneIn(random, 2)) {
        d.mechName = other.mechName;
        d.modelName = other.modelName;
        d.bf2String = other.bf2String;
    }
    if (OneIn(random, 2)) d.slots = other.slots;
    if (OneIn(random, 2)) d.fluff = other.fluff;
    const std::size_t keep = Below(random, d.weapons.size() + 1);
    const std::size_t from = Below(random, other.weapons.size() + 1);
    d.weapons.resize(keep);
    d.weapons.insert(d.weapons.end(), other.weapons.begin() + static_cast<std::ptrdiff_t>(from),
                     other.weapons.end());
    const std::size_t stored = Store(d, random, out, maxOutSize);
    CurbWeaponClaim(out, stored, random);
    return stored;
}
