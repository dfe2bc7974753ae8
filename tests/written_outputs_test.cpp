// The batch's memory of the outputs it wrote: every identity added is found with the
// number it came with, whatever the table was made for; nothing else is found, not
// the same file number on another volume nor the numbers beside it.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

TEST(WrittenOutputs, EveryOutputAddedIsFoundWithItsInputsNumber) {
    // Made for none, for a few and for all: past what it was made for, it grows.
    for (const std::size_t expected : {0u, 3u, 4000u}) {
        SCOPED_TRACE(expected);
        WrittenOutputs written(expected);
        // File numbers that follow each other on two volumes, as a folder's do, the
        // identity of zeros, and the largest numbers.
        for (std::uint32_t i = 0; i < 2000; ++i) {
            written.Add({7, 1000 + i}, i);
            written.Add({0xFFFF'FFFF'FFFF'FFFFu, 1000 + i}, 5000 + i);
        }
        written.Add({0, 0}, 9000);
        written.Add({1, 0xFFFF'FFFF'FFFF'FFFFu}, 9001);
        for (std::uint32_t i = 0; i < 2000; ++i) {
            ASSERT_EQ(written.WrittenFor({7, 1000 + i}), std::optional<std::uint32_t>(i));
            ASSERT_EQ(written.WrittenFor({0xFFFF'FFFF'FFFF'FFFFu, 1000 + i}),
                      std::optional<std::uint32_t>(5000 + i));
        }
        EXPECT_EQ(written.WrittenFor({0, 0}), std::optional<std::uint32_t>(9000));
        EXPECT_EQ(written.WrittenFor({1, 0xFFFF'FFFF'FFFF'FFFFu}),
                  std::optional<std::uint32_t>(9001));

        const FileIdentity notWritten[] = {{7, 999},  {7, 3000}, {8, 1000},
                                           {0, 1000}, {1, 0},    {0, 0xFFFF'FFFF'FFFF'FFFFu}};
        for (const FileIdentity& identity : notWritten)
            EXPECT_FALSE(written.WrittenFor(identity).has_value())
                << identity.volume << " " << identity.file;
    }
}

// An output reached again keeps the number of the input that wrote it first.
TEST(WrittenOutputs, TheFirstInputKeepsTheOutput) {
    WrittenOutputs written(2);
    written.Add({3, 42}, 1);
    written.Add({3, 42}, 2);
    EXPECT_EQ(written.WrittenFor({3, 42}), std::optional<std::uint32_t>(1));
}

TEST(WrittenOutputs, AnEmptyTableFindsNothing) {
    const WrittenOutputs written;
    EXPECT_FALSE(written.WrittenFor({0, 0}).has_value());
    EXPECT_FALSE(written.WrittenFor({3, 42}).has_value());
}

} // namespace
