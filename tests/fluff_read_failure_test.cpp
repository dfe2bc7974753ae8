// A read of the input that fails inside the fluff text, after every field of the design
// was read: the echo and the TXT file keep what came before the failure, the MTF file is
// written as ever, and "Input File Read Fail" follows on a line of its own, on standard
// error with the system's reason for that very read (EIO), not for any call after it.
//
// The fault is made by strace on one read of the input's descriptor alone (-P), each
// read in a run of its own. Which reads fall inside the fluff text is learnt from a
// clean run under strace: those that begin at or after the fluff text's first byte, so
// that everything before it (the fields and the 9 bytes before the fluff text) has been
// read. Everything that the reads before the failing one returned has reached the
// program (stdio asks the system for more only once its buffer is empty), so the echo
// is the fluff text up to their end.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_run.h"
#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::StartsWith;
using test_files::TempDir;
using test_files::WriteFile;

// The program under strace, tracing the reads of `input` alone into `log`, with /t.
// strace is given the input's full path, as the program is: a name that it has to
// resolve itself costs a line of its own on standard error.
std::vector<std::string> TracedRun(const std::string& log, const fs::path& input,
                                   const std::vector<std::string>& tampering) {
    std::vector<std::string> argv = {VORLIS_STRACE_PATH, "-qq",       "-o", log, "-P",
                                     input.string(),     "-e",        "trace=read"};
    argv.insert(argv.end(), tampering.begin(), tampering.end());
    argv.insert(argv.end(), {test_files::VorlisPath(), "/t", input.string()});
    return argv;
}

// What each read of a trace returned, in order: a byte count, or -1 for a failure.
std::vector<long> ReadResults(const std::string& log) {
    std::vector<long> results;
    for (const std::string& line : test_files::Lines(log)) {
        // strace pads a short call with blanks before its " = ".
        const std::size_t equals = line.rfind(" = ");
        if (!StartsWith(line, "read(") || equals == std::string::npos) continue;
        results.push_back(std::strtol(line.c_str() + equals + 3, nullptr, 10));
    }
    return results;
}

std::size_t InjectedCount(const std::string& log) {
    std::size_t count = 0;
    for (const std::string& line : test_files::Lines(log))
        if (line.find("(INJECTED)") != std::string::npos) ++count;
    return count;
}

// A design whose fluff text spans several reads, letters alone: its echo and TXT text
// are its own bytes, never a line end.
const std::string kFluff = test_files::Letters(40000);

// A read of the input that is made to fail (counted from 1 among the reads of the
// input, the loader's not among them) and how many bytes of the file the reads before
// it gave.
struct FailingRead {
    int number;
    long before;
};

// From a clean run of `bytes`: every read that begins inside the fluff text, at or after
// its first byte `fluffStart` and before the file's last byte (which is never written,
// so a read that begins there is not needed for the text).
std::vector<FailingRead> ReadsInsideTheFluffText(const std::string& bytes, long fluffStart) {
    TempDir dir;
    const fs::path input = dir.path / kHarrierFile;
    WriteFile(input, bytes);
    const std::string log = dir.path.string() + ".trace";
    const child_run::ChildRun clean =
        child_run::RunInDirectory(TracedRun(log, input, {}), dir.path);
    const std::vector<long> reads = ReadResults(ReadFile(log));
    fs::remove(log);
    child_run::ExpectEndedWell(clean);
    EXPECT_EQ(clean.errors, HarrierWarning(input.string())) << "the clean run failed somewhere";
    std::vector<FailingRead> inside;
    long before = 0;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (before >= fluffStart && before < static_cast<long>(bytes.size()) - 1)
            inside.push_back({static_cast<int>(i) + 1, before});
        EXPECT_GE(reads[i], 0) << "read " << i + 1 << " of the clean run";
        before += reads[i];
    }
    return inside;
}

TEST(FluffReadFailure, IsReportedWithTheReasonOfThatRead) {
    Design design = Harrier();
    design.fluff = kFluff;
    const std::string bytes = hmp_builder::BuildHmp(design);
    const long fluffStart = static_cast<long>(bytes.size() - kFluff.size());
    const std::vector<FailingRead> reads = ReadsInsideTheFluffText(bytes, fluffStart);
    ASSERT_GE(reads.size(), 2u) << "the fluff text is read in several reads";

    const std::string eio = std::strerror(EIO);
    const struct {
        const char* what;
        bool txtFull; // HARRIER.TXT leads to /dev/full: a write fails after the read
    } cases[] = {
        {"the TXT file written", false},
        // The TXT file's write fails with ENOSPC when it is closed, after the failed
        // read: that later reason must not become the read's.
        {"the TXT file's close fails later", true},
    };
    for (const FailingRead& read : reads)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", read " + std::to_string(read.number) + " fails");
            TempDir dir;
            const fs::path input = dir.path / kHarrierFile;
            WriteFile(input, bytes);
            if (c.txtFull) fs::create_symlink("/dev/full", dir.path / "HARRIER.TXT");
            const std::string log = dir.path.string() + ".trace";
            const child_run::ChildRun run = child_run::RunInDirectory(
                TracedRun(log, input,
                          {"-e", "inject=read:error=EIO:when=" + std::to_string(read.number)}),
                dir.path);
            const std::string trace = ReadFile(log);
            fs::remove(log);
            ASSERT_EQ(InjectedCount(trace), 1u) << "the fault was not made once:\n" << trace;

            child_run::ExpectEndedWell(run);
            // The echo stops inside a line: the failure lines begin lines of their own.
            const std::string echo =
                kFluff.substr(0, static_cast<std::size_t>(read.before - fluffStart));
            const std::string told = "vorlis: \"" + input.string() + "\": ";
            const std::string textFailure = c.txtFull ? "Text File Write Fail\n" : "";
            EXPECT_EQ(run.console, ProgramConsoleOf(HarrierTrace() + echo + "\n" + textFailure +
                                                        "Input File Read Fail\n",
                                                    input.string()));
            // The TXT file's line names it; the design's warning comes first, once it is read.
            const std::string textFailureTold =
                c.txtFull ? "vorlis: \"" + (dir.path / "HARRIER.TXT").string() +
                                "\": Text File Write Fail: " + std::strerror(ENOSPC) + "\n"
                          : "";
            EXPECT_EQ(run.errors, HarrierWarning(input.string()) + textFailureTold + told +
                                      "Input File Read Fail: " + eio + "\n");
            EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf()) << "the MTF file is written";
            if (!c.txtFull) {
                EXPECT_EQ(ReadFile(dir.path / "HARRIER.TXT"), echo);
            }
            EXPECT_EQ(ReadFile(input), bytes);
        }
}

} // namespace
