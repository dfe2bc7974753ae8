// Memory that runs out ends the batch, never the process: one line on standard error,
// `vorlis: out of memory`, exit status 0, every file converted before it kept as it
// was written, and the file being converted, if its MTF file was left unfinished,
// reported with "Output File Write Fail" on the console and on standard error, its new
// file removed and the name left as it was.
//
// Three ways: the real program under an address-space limit that a long shell-expanded
// batch exceeds while it is listed; the real program under every limit of a band just
// above what the loader needs, where memory may run out before the batch begins; and
// the batch run in a child of this process in
// which the k-th allocation and every later one fail, for every k of a clean run, so
// that memory runs out at every point of every file. Built off Windows only (fork,
// setrlimit).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/batch.h"
#include "tests/failing_allocations.h"
#include "tests/support/outputs_fixture.h"
#include "writers/write_fluff_text.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::TempDir;

const char* const kOutOfMemory = "vorlis: out of memory\n";

// --- The real program under an address-space limit ---------------------------------

// Starts vorlis with `args` in `dir` under an address-space limit of `limit` bytes,
// its output and error into files beside `dir`.
test_files::RunResult RunUnderAddressLimit(const std::vector<std::string>& args,
                                           const fs::path& dir, rlim_t limit) {
    const std::string outputFile = dir.string() + ".stdout";
    const std::string errorsFile = dir.string() + ".stderr";
    std::vector<char*> argv = {const_cast<char*>(test_files::VorlisPath())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        const rlimit addressSpace = {limit, limit};
        if (setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = -1;
    waitpid(child, &status, 0);
    test_files::RunResult run = {ReadFile(outputFile),
                                 WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errorsFile)};
    fs::remove(outputFile);
    fs::remove(errorsFile);
    return run;
}

// 20,000 names of 47 bytes, as a shell hands over a folder of them: listed, they need
// more memory than 8.5 MB of address space leave beside the program and its libraries.
TEST(OutOfMemory, AShellExpandedBatchTooLargeForTheAddressSpace) {
#ifdef VORLIS_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "this build's runtime needs more address space than the limit leaves";
#endif
    TempDir dir;
    const std::string design = hmp_builder::BuildHmp(Harrier());
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "a-design-with-a-rather-long-name-%05d.HMP", i);
        names.push_back(name);
        test_files::WriteFile(dir.path / name, design);
    }
    const test_files::RunResult run = RunUnderAddressLimit(names, dir.path, 8704 * 1024);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, kOutOfMemory);
    // The batch is listed before the first file is converted: nothing was.
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(fs::exists(dir.path / OutputName(names.front(), ".MTF")));
}

// Every address-space limit of a band that begins where the loader first starts the
// program: the C++ runtime's own memory at the start may be what is missing, and still
// the run ends with status 0, the design converted or `vorlis: out of memory`, never
// an abort. Below the band the loader cannot map the program's libraries and ends
// the run itself (status 127), before anything of the program runs.
TEST(OutOfMemory, EveryAddressLimitJustAboveWhatTheLoaderNeeds) {
#ifdef VORLIS_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "this build's runtime needs more address space than the limit leaves";
#endif
    const rlim_t step = 4096;
    TempDir dir;
    test_files::WriteFile(dir.path / kHarrierFile, hmp_builder::BuildHmp(Harrier()));
    const auto loaderStarts = [&](rlim_t limit) {
        const test_files::RunResult run = RunUnderAddressLimit({kHarrierFile}, dir.path, limit);
        fs::remove(dir.path / "HARRIER.MTF");
        return run.status != 127;
    };
    // The lowest limit that starts the program, to a page.
    rlim_t low = 0, high = rlim_t{256} << 20;
    ASSERT_TRUE(loaderStarts(high));
    while (high - low > step) {
        const rlim_t middle = (low + high) / 2 / step * step;
        (loaderStarts(middle) ? high : low) = middle;
    }
    int started = 0, ranOut = 0;
    for (rlim_t limit = high - 4 * step; limit <= high + 50 * 1024; limit += step) {
        SCOPED_TRACE("address space of " + std::to_string(limit) + " bytes");
        const test_files::RunResult run = RunUnderAddressLimit({kHarrierFile}, dir.path, limit);
        const std::string mtf = ReadFile(dir.path / "HARRIER.MTF");
        const bool mtfMade = fs::exists(dir.path / "HARRIER.MTF");
        fs::remove(dir.path / "HARRIER.MTF");
        ASSERT_NE(run.status, -1) << "ended by a signal: " << run.errors;
        EXPECT_EQ(ReadFile(dir.path / kHarrierFile), hmp_builder::BuildHmp(Harrier()));
        if (run.status == 127) continue; // the loader's own failure
        ++started;
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(!mtfMade || mtf == HarrierMtf()) << "a part of the MTF file was left";
        if (test_files::EndsWith(run.errors, kOutOfMemory)) {
            ++ranOut;
        } else {
            EXPECT_EQ(run.errors, HarrierWarning(kHarrierFile));
            EXPECT_EQ(run.output, ProgramConsoleOf(HarrierTrace()));
            EXPECT_TRUE(mtfMade);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
            EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    }
    EXPECT_GT(started, 0);
    EXPECT_GT(ranOut, 0) << "memory never ran out in the band";
}

// --- Every allocation of a batch failing in turn -------------------------------------

const char* const kInputs[] = {"A.HMP", "B.HMP", "C.HMP"};

// Three designs with fluff texts, whose traces and MTF files ask for names long enough
// to need memory of their own.
std::map<std::string, std::string> BatchDesigns() {
    std::map<std::string, std::string> designs;
    for (const char* input : kInputs) {
        Design design = WithFluff(std::string("Fluff of ") + input + ".\r\n");
        design.mechName = std::string("Mech ") + input;
        design.weapons.pop_back(); // its codes name nothing: a clean run warns of nothing
        designs[input] = hmp_builder::BuildHmp(design);
    }
    return designs;
}

struct ChildRun {
    int waitStatus = -1;
    std::string console;
    std::string errors;
    long allocations = 0; // made by the batch, when it ran to its end
};

// Runs the batch `vorlis /t *.HMP` in `dir`, in a child of this process, with
// allocation number `failFrom` of the batch and every later one failing (none for -1).
ChildRun RunBatchInChild(const fs::path& dir, long failFrom) {
    const std::string consoleFile = dir.string() + ".stdout";
    const std::string errorsFile = dir.string() + ".stderr";
    int counted[2];
    if (pipe(counted) != 0) return {};
    std::string program = "vorlis", flag = "/t", pattern = "*.HMP";
    char* argv[] = {program.data(), flag.data(), pattern.data(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        close(counted[0]);
        const int out = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        g_allocations = 0;
        g_failFrom = failFrom;
        const int status = RunCommandLine(3, argv);
        const long made = g_allocations;
        if (write(counted[1], &made, sizeof made) != sizeof made) _exit(125);
        _exit(status);
    }
    close(counted[1]);
    ChildRun run;
    if (read(counted[0], &run.allocations, sizeof run.allocations) != sizeof run.allocations)
        run.allocations = -1;
    close(counted[0]);
    waitpid(child, &run.waitStatus, 0);
    run.console = ReadFile(consoleFile);
    run.errors = ReadFile(errorsFile);
    fs::remove(consoleFile);
    fs::remove(errorsFile);
    return run;
}

// The part of the console that belongs to `input`: from its path line to the next
// one, or the end; empty when it has none.
std::string PartOf(const std::string& console, const std::string& input) {
    const std::size_t begin = console.find("<" + input + ">\n");
    if (begin == std::string::npos) return "";
    const std::size_t next = console.find("\n<", begin);
    return console.substr(begin, next == std::string::npos ? std::string::npos : next + 1 - begin);
}

using Files = std::map<std::string, std::optional<std::string>>;

Files OutputsIn(const fs::path& dir) {
    Files files;
    for (const char* input : kInputs)
        for (const char* extension : {".MTF", ".TXT"}) {
            const std::string name = OutputName(input, extension);
            files[name] = fs::exists(dir / name) ? std::optional(ReadFile(dir / name)) : std::nullopt;
        }
    return files;
}

// The files whose names begin with '.': the new files that replace outputs.
int NewFilesIn(const fs::path& dir) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with('.')) ++count;
    return count;
}

TEST(OutOfMemory, EveryAllocationOfTheBatchFailingInTurn) {
    const std::map<std::string, std::string> designs = BatchDesigns();
    ChildRun clean;
    Files cleanOutputs;
    {
        TempDir dir;
        for (const auto& [name, bytes] : designs) test_files::WriteFile(dir.path / name, bytes);
        clean = RunBatchInChild(dir.path, -1);
        cleanOutputs = OutputsIn(dir.path);
    }
    ASSERT_TRUE(WIFEXITED(clean.waitStatus) && WEXITSTATUS(clean.waitStatus) == 0);
    ASSERT_EQ(clean.errors, "");
    ASSERT_GT(clean.allocations, 0);
    for (const auto& [name, bytes] : cleanOutputs) ASSERT_TRUE(bytes.has_value()) << name;

    int unfinishedReported = 0; // runs in which an MTF file was left unfinished
    int convertedBefore = 0;    // runs in which a file was converted before the failure
    for (long failFrom = 0; failFrom < clean.allocations; ++failFrom) {
        SCOPED_TRACE("allocations fail from number " + std::to_string(failFrom));
        TempDir dir;
        for (const auto& [name, bytes] : designs) test_files::WriteFile(dir.path / name, bytes);
        const ChildRun run = RunBatchInChild(dir.path, failFrom);
        ASSERT_TRUE(WIFEXITED(run.waitStatus)) << "ended by signal " << WTERMSIG(run.waitStatus);
        EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0);
        ASSERT_TRUE(test_files::EndsWith(run.errors, kOutOfMemory)) << run.errors;
        const std::string before = run.errors.substr(0, run.errors.size() - std::strlen(kOutOfMemory));
        for (const auto& [name, bytes] : designs)
            EXPECT_TRUE(ReadFile(dir.path / name) == bytes) << name << " was changed";

        const Files outputs = OutputsIn(dir.path);
        bool stopped = false; // a file before this one was cut short
        for (const char* input : kInputs) {
            SCOPED_TRACE(input);
            const std::string part = PartOf(run.console, input);
            const std::string mtf = OutputName(input, ".MTF");
            const std::string txt = OutputName(input, ".TXT");
            if (stopped) {
                // The batch ended: nothing of the files after the failure.
                EXPECT_EQ(part, "");
                EXPECT_FALSE(outputs.at(mtf).has_value());
                EXPECT_FALSE(outputs.at(txt).has_value());
                continue;
            }
            if (part == PartOf(clean.console, input) && outputs.at(mtf) == cleanOutputs.at(mtf) &&
                outputs.at(txt) == cleanOutputs.at(txt)) {
                ++convertedBefore;
                continue; // converted whole before memory ran out
            }
            stopped = true;
            // Each output is whole or not there at all (none was there before), and no
            // new file that was to replace one is left.
            EXPECT_TRUE(!outputs.at(txt).has_value() || outputs.at(txt) == cleanOutputs.at(txt));
            EXPECT_TRUE(!outputs.at(mtf).has_value() || outputs.at(mtf) == cleanOutputs.at(mtf));
            EXPECT_EQ(NewFilesIn(dir.path), 0);
            if (!test_files::EndsWith(part, "\nOutput File Write Fail\n")) {
                EXPECT_EQ(before, "") << "no other failure to tell";
                continue;
            }
            // An MTF file left unfinished says so, on a line of its own, as the last
            // line of the file's part, and on standard error; it was never put in place.
            ++unfinishedReported;
            EXPECT_FALSE(outputs.at(mtf).has_value());
            EXPECT_EQ(before, "vorlis: \"" + mtf + "\": Output File Write Fail\n");
        }
        EXPECT_TRUE(stopped) << "memory ran out, yet every file was converted";
    }
    // The failures met the batch inside a conversion and between conversions.
    EXPECT_GT(unfinishedReported, 0);
    EXPECT_GT(convertedBefore, 0);
}

} // namespace
