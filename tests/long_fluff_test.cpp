// Fluff texts far longer than a few hundred bytes: the rules hold at every position of
// the text, however it is read. Expected texts worked by hand from the rules: a CR and
// the byte after it, and a full stop, become a line end; the last byte is not written.

#include <string>

#include <gtest/gtest.h>

#include "tests/outputs_fixture.h"

namespace {

using namespace outputs_fixture;
using test_files::PlatformText;

Design WithFluff(const std::string& fluff) {
    Design design = Harrier();
    design.fluff = fluff;
    return design;
}

// A run of 'a', the marked bytes at `position`, then a run of 'b' (whose last byte is
// the file's last and so is lost). The positions lie around 4 KiB and 64 KiB.
TEST(LongFluff, LineBreaksAnywhereInALongText) {
    const int positions[] = {0, 1, 4094, 4095, 4096, 4097, 8191, 65535, 65536};
    const int tail = 3000;
    for (int position : positions) {
        const std::string before(position, 'a');
        const std::string expected = before + "\n" + std::string(tail - 1, 'b');
        const struct {
            const char* what;
            std::string marked;
        } cases[] = {
            {"a CR drops the byte after it", "\rX"},
            {"a CR LF pair", "\r\n"},
            {"a full stop", "."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(position));
            const Outputs out =
                Convert(WithFluff(before + c.marked + std::string(tail, 'b')), true);
            EXPECT_EQ(out.txt, PlatformText(expected));
            EXPECT_EQ(out.console, ConsoleOf(HarrierTrace() + expected));
        }
    }
}

// A CR just before the last byte takes that byte with it; one that is itself the last
// byte is not acted on; both at the end of a long text.
TEST(LongFluff, TheEndOfALongText) {
    const std::string body(70000, 'q');
    const struct {
        const char* what;
        std::string fluff;
        std::string expected;
    } cases[] = {
        {"the last byte is lost", body + "Z", body},
        {"a CR before the last byte", body + "\rZ", body + "\n"},
        {"a CR that is the last byte", body + "\r", body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outputs out = Convert(WithFluff(c.fluff), true);
        EXPECT_EQ(out.txt, PlatformText(c.expected));
        EXPECT_EQ(out.console, ConsoleOf(HarrierTrace() + c.expected));
    }
}

} // namespace
