// Enumerated values become text through small fixed tables that compare for
// equality; a value that a table lacks has no text at all.
#pragma once

#include <cstdint>
#include <span>

struct ValueText {
    std::uint16_t value;
    const char* text;
};

// The text of `value`, or nullptr when the table does not list it.
inline const char* TextFor(std::span<const ValueText> table, std::uint16_t value) {
    for (const ValueText& row : table)
        if (row.value == value) return row.text;
    return nullptr;
}
