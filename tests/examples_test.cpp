// The bundled example designs are what a new user converts first: they must be the
// files that the example generator makes, and each must convert in full.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace {

// A new example must be added here and, without its extension, to the stems in the second test, or
// its conversion goes unchecked.
const char* const kExamples[] = {"WARDEN.HMP", "KESTREL.HMP", "BULWARK.HMP"};

TEST(Examples, CommittedFilesAreTheGeneratorsOutput) {
    test_files::TempDir dir;
    const auto run = test_files::RunProgram(MAKE_EXAMPLES_EXE, {dir.path.string()}, dir.path);
    ASSERT_EQ(run.status, 0);
    for (const char* name : kExamples) {
        SCOPED_TRACE(name);
        const std::string committed =
            test_files::ReadFile(std::string(VORLIS_EXAMPLES_DIR "/") + name);
        // Two empty strings would compare equal below, so an empty committed file has to fail here
        // first.
        ASSERT_FALSE(committed.empty());
        EXPECT_EQ(test_files::ReadFile(dir.path / name), committed)
            << "run make_examples examples/ and commit the result";
    }
}

TEST(Examples, EachConvertsToACompleteMtfFile) {
    test_files::TempDir dir;
    for (const char* name : kExamples)
        test_files::WriteFile(dir.path / name,
                              test_files::ReadFile(std::string(VORLIS_EXAMPLES_DIR "/") + name));
    // The /t switch is what makes the program write the TXT files checked at the end of the loop.
    const auto run = test_files::RunVorlis({"/t", "*.HMP"}, dir.path);
    EXPECT_EQ(run.status, 0);
    for (const char* stem : {"WARDEN", "KESTREL", "BULWARK"}) {
        SCOPED_TRACE(stem);
        const std::string mtf = test_files::ReadFile(dir.path / (std::string(stem) + ".MTF"));
        // Right Leg is the last location in an MTF file, so finding its heading shows that the
        // output got past all the others.
        const std::string ending = test_files::PlatformText("Right Leg:\n");
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(mtf.rfind(test_files::PlatformText("Version:1.0\n"), 0), 0u);
        EXPECT_NE(mtf.find(ending), std::string::npos);
        EXPECT_FALSE(test_files::ReadFile(dir.path / (std::string(stem) + ".TXT")).empty());
    }
}

} // namespace
