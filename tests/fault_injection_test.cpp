// No fault of the machine may lose a file silently. A batch of three designs and a file
// whose MTF name is its own is converted once cleanly, under strace, to learn every
// system call that the program itself makes (those after its first own call, the check
// of descriptor 0; before it the dynamic loader works). Then, for every kind of call
// that carries its I/O (opens, directory opens and reads, reads, writes, seeks, the stat
// family that tells sizes and positions, descriptor flags, closes), the k-th call of the
// kind is made to fail, for every k of the clean run, each in a run of its own. Faults
// are made at the system call, where the C library's stdio makes its own calls too.
//
// Every run must end normally with status 0, within its time, and leave every input as
// it was. Every MTF or TXT file that differs from the clean run's, or is missing, must
// have a failure line, on a line of its own, in its file's part of the console, and
// each failure line must be on standard error too, with its file's path; a file
// without any part must have standard error say why. Where the fault hit a write to the
// console, only the status, the time and the inputs are checked, and where it hit one
// to standard error, nothing that standard error holds.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::TempDir;

// The batch, in the order of its conversion, and each input's output names.
const char* const kInputNames[] = {"A.HMP", "B.HMP", "C.HMP", "D.MTF"};

std::vector<std::string> OutputNamesOf(const std::string& input) {
    const std::string stem = input.substr(0, input.size() - 4);
    std::vector<std::string> names;
    for (const char* extension : {".MTF", ".TXT"})
        if (stem + extension != input) names.push_back(stem + extension);
    return names;
}

// A's echo ends inside a line, B's text spans several blocks of the streams, C is a
// plain design with a short text, and D's MTF name is its own: it is skipped, and must
// be, whatever fails.
std::map<std::string, std::string> BatchInputs() {
    Design a = Harrier();
    a.fluff = "No end";
    Design b = Harrier();
    b.mechName = "Bigger";
    for (int i = 0; b.fluff.size() < 10000; ++i)
        b.fluff += "Line " + std::to_string(i) + " of a longer text.\r\n";
    Design c;
    c.fluff = "Short.\r\n";
    return {{"A.HMP", hmp_builder::BuildHmp(a)},
            {"B.HMP", hmp_builder::BuildHmp(b)},
            {"C.HMP", hmp_builder::BuildHmp(c)},
            {"D.MTF", hmp_builder::BuildHmp(c)}};
}

// What standard error says of D in a clean run.
const char* const kDRefused = "vorlis: \"D.MTF\": Output File Is Input File\n";

const char* const kFailureLines[] = {
    "Input File Open Fail",   "Output File Open Fail", "Output File Is Input File",
    "Text File Open Fail",    "Text File Write Fail",  "Input File Read Fail",
    "Output File Write Fail",
};

struct TracedRun {
    bool timedOut = false;
    int waitStatus = -1;
    std::string console;
    std::string errors;
};

// Runs `argv` in `dir` with standard input from the null device, standard output and
// standard error into files beside `dir`, killing it after `limit`.
TracedRun RunInDirectory(const std::vector<std::string>& argv, const fs::path& dir,
                         std::chrono::seconds limit = std::chrono::seconds(20)) {
    const std::string consoleFile = dir.string() + ".stdout";
    const std::string errorsFile = dir.string() + ".stderr";
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    TracedRun run;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0); // so that a hung run is killed with everything it started
        std::signal(SIGPIPE, SIG_DFL);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(consoleFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in);
        close(out);
        close(err);
        execv(args[0], args.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(child, &run.waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(-child, SIGKILL);
            waitpid(child, &run.waitStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    run.console = ReadFile(consoleFile);
    run.errors = ReadFile(errorsFile);
    fs::remove(consoleFile);
    fs::remove(errorsFile);
    return run;
}

// The program under strace, writing its trace to `log` ("/dev/null" for none), with
// `tracing` the strace options that pick and tamper with calls.
std::vector<std::string> TracedVorlis(const std::string& log, std::vector<std::string> tracing,
                                      bool fluff) {
    std::vector<std::string> argv = {VORLIS_STRACE_PATH, "-qq", "-o", log};
    argv.insert(argv.end(), tracing.begin(), tracing.end());
    argv.push_back(test_files::VorlisPath());
    if (fluff) argv.push_back("/t");
    argv.push_back("*");
    return argv;
}

// Every output file of the batch, by name; a missing file has no value.
using Outputs = std::map<std::string, std::optional<std::string>>;

Outputs OutputsIn(const fs::path& dir) {
    Outputs outputs;
    for (const char* input : kInputNames)
        for (const std::string& name : OutputNamesOf(input))
            outputs[name] = fs::exists(dir / name)
                                ? std::optional<std::string>(ReadFile(dir / name))
                                : std::nullopt;
    return outputs;
}

void WriteInputs(const fs::path& dir, const std::map<std::string, std::string>& inputs) {
    for (const auto& [name, bytes] : inputs) test_files::WriteFile(dir / name, bytes);
}

// One system call of the clean run: its name, its line in the trace, and the k by
// which strace's fault injection counts it (its number among the calls of its name
// since the program started, the loader's included).
struct Call {
    std::string name;
    std::string line;
    int k;
};

// The program's own calls in a trace written by strace -o: those from its first own
// call on, the check whether descriptor 0 is open.
std::vector<Call> OwnCalls(const std::string& log) {
    std::vector<Call> calls;
    std::map<std::string, int> counts;
    bool own = false;
    for (const std::string& line : test_files::Lines(log)) {
        const std::size_t paren = line.find('(');
        if (paren == std::string::npos || line[0] == '-' || line[0] == '+') continue;
        const std::string name = line.substr(0, paren);
        const int k = ++counts[name];
        if (line.rfind("fcntl(0, F_GETFD)", 0) == 0) own = true;
        if (own) calls.push_back({name, line, k});
    }
    return calls;
}

// The lines of a trace that show a call made to fail.
std::vector<std::string> InjectedCalls(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : test_files::Lines(log))
        if (line.find("(INJECTED)") != std::string::npos) lines.push_back(line);
    return lines;
}

// A call as strace shows it, up to the end of its first argument (its second for an
// openat, whose first is the directory the path starts from): what a clean run and a
// run in which that very call fails show alike, since the rest may be a buffer's
// contents in the one and its address in the other.
std::string Signature(const std::string& line, const std::string& name) {
    std::size_t end = line.find_first_of(",)");
    if (name == "openat" && end != std::string::npos) end = line.find_first_of(",)", end + 1);
    return line.substr(0, end);
}

// The errors that each kind of call is made to fail with; calls of other kinds are
// left alone.
const std::map<std::string, std::vector<std::string>> kInjectedErrors = {
    {"open", {"EACCES"}},  {"openat", {"EACCES"}},  {"getdents64", {"EIO"}},
    {"getdents", {"EIO"}}, {"read", {"EIO"}},       {"write", {"ENOSPC", "EIO"}},
    {"lseek", {"EIO"}},    {"newfstatat", {"EIO"}}, {"fstat", {"EIO"}},
    {"stat", {"EIO"}},     {"lstat", {"EIO"}},      {"statx", {"EIO"}},
    {"fcntl", {"EINVAL"}}, {"close", {"EIO"}},
};

bool StartsLine(const std::string& text, std::size_t at) { return at == 0 || text[at - 1] == '\n'; }

// The part of the console that belongs to `input`: from its path line to the next path
// line of the batch, or the end. Empty when it has no path line.
std::string ConsolePart(const std::string& console, const std::string& input) {
    const std::size_t begin = console.find("<" + input + ">\n");
    if (begin == std::string::npos) return "";
    std::size_t end = console.size();
    for (const char* other : kInputNames) {
        const std::size_t next = console.find("<" + std::string(other) + ">\n", begin + 1);
        if (next != std::string::npos && next < end) end = next;
    }
    return console.substr(begin, end - begin);
}

bool HasFailureLine(const std::string& part) {
    for (const char* line : kFailureLines)
        if (part.find("\n" + std::string(line) + "\n") != std::string::npos) return true;
    return false;
}

// Every failure line that the console shows begins a line of its own.
void ExpectFailureLinesStartLines(const std::string& console) {
    for (const char* line : kFailureLines)
        for (std::size_t at = console.find(line); at != std::string::npos;
             at = console.find(line, at + 1))
            EXPECT_TRUE(StartsLine(console, at)) << "\"" << line << "\" inside a line";
}

// Each failure line in the console part of `input` is on standard error too, as
// `vorlis: "INPUT": LINE`, with or without a reason after it.
void ExpectFailureLinesOnStandardError(const std::string& part, const std::string& input,
                                       const std::string& errors) {
    for (const char* line : kFailureLines) {
        if (part.find("\n" + std::string(line) + "\n") == std::string::npos) continue;
        const std::string told = "vorlis: \"" + input + "\": " + line;
        EXPECT_TRUE(errors.find(told + "\n") != std::string::npos ||
                    errors.find(told + ": ") != std::string::npos)
            << "\"" << line << "\" of " << input << " not on standard error:\n"
            << errors;
    }
}

void ExpectOnlyOwnErrorLines(const std::string& errors) {
    for (const std::string& line : test_files::Lines(errors))
        EXPECT_EQ(line.rfind("vorlis: ", 0), 0u) << errors;
}

void ExpectEndedWell(const TracedRun& run) {
    EXPECT_FALSE(run.timedOut) << "hung";
    ASSERT_FALSE(WIFSIGNALED(run.waitStatus)) << "ended by signal " << WTERMSIG(run.waitStatus);
    ASSERT_TRUE(WIFEXITED(run.waitStatus));
    EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0);
}

struct CleanRun {
    std::vector<Call> calls;
    Outputs outputs;
};

CleanRun RunClean(const std::map<std::string, std::string>& inputs, bool fluff) {
    TempDir dir;
    WriteInputs(dir.path, inputs);
    const std::string log = dir.path.string() + ".trace";
    const TracedRun run = RunInDirectory(TracedVorlis(log, {}, fluff), dir.path);
    CleanRun clean{OwnCalls(ReadFile(log)), {}};
    fs::remove(log);
    clean.outputs = OutputsIn(dir.path);
    ExpectEndedWell(run);
    EXPECT_EQ(run.errors, kDRefused);
    for (const char* input : {"A.HMP", "B.HMP", "C.HMP"}) {
        SCOPED_TRACE(input);
        EXPECT_FALSE(HasFailureLine(ConsolePart(run.console, input))) << run.console;
        const std::vector<std::string> names = OutputNamesOf(input);
        EXPECT_TRUE(clean.outputs[names[0]].has_value());
        EXPECT_EQ(clean.outputs[names[1]].has_value(), fluff);
    }
    EXPECT_EQ(ConsolePart(run.console, "D.MTF"), "<D.MTF>\nOutput File Is Input File\n");
    EXPECT_FALSE(clean.outputs["D.TXT"].has_value());
    EXPECT_FALSE(clean.calls.empty())
        << "the program's own calls were not found in the trace (may this process trace a "
           "child?): "
        << run.errors;
    return clean;
}

// One run with the k-th call of `call`'s name failing with `error`, and its checks.
void RunWithFault(const std::map<std::string, std::string>& inputs, const CleanRun& clean,
                  const Call& call, const std::string& error, bool fluff) {
    SCOPED_TRACE(call.name + " #" + std::to_string(call.k) + " fails with " + error + ": " +
                 call.line);
    TempDir dir;
    WriteInputs(dir.path, inputs);
    const std::string inject = call.name + ":error=" + error + ":when=" + std::to_string(call.k);
    const std::string log = dir.path.string() + ".trace";
    const TracedRun run = RunInDirectory(
        TracedVorlis(log, {"-e", "trace=" + call.name, "-e", "inject=" + inject}, fluff), dir.path);
    const std::vector<std::string> injected = InjectedCalls(ReadFile(log));
    fs::remove(log);

    ASSERT_EQ(injected.size(), 1u) << "the fault was not made once";
    EXPECT_EQ(Signature(injected[0], call.name), Signature(call.line, call.name))
        << "the failed call is not the clean run's";
    ExpectEndedWell(run);
    for (const auto& [name, bytes] : inputs)
        EXPECT_TRUE(ReadFile(dir.path / name) == bytes) << name << " was changed";
    // Up to the fault the run is the clean run, so its k-th call is the one traced.
    if (call.name == "write" && call.line.rfind("write(1,", 0) == 0) return;

    ExpectFailureLinesStartLines(run.console);
    ExpectOnlyOwnErrorLines(run.errors);
    // The designs are there, whatever fails: only a listing can have gone wrong.
    EXPECT_EQ(run.errors.find("no file matches"), std::string::npos) << run.errors;
    const bool errorsWhole = !(call.name == "write" && call.line.rfind("write(2,", 0) == 0);
    const Outputs outputs = OutputsIn(dir.path);
    for (const char* input : kInputNames) {
        const std::string part = ConsolePart(run.console, input);
        if (errorsWhole) ExpectFailureLinesOnStandardError(part, input, run.errors);
        for (const std::string& output : OutputNamesOf(input)) {
            if (outputs.at(output) == clean.outputs.at(output)) continue;
            SCOPED_TRACE(output + " differs from the clean run's");
            if (part.empty())
                EXPECT_NE(run.errors.find("vorlis: cannot list \".\": "), std::string::npos)
                    << "no console part and no word on standard error";
            else
                EXPECT_TRUE(HasFailureLine(part)) << "no failure line in:\n" << part;
        }
    }
}

void InjectEveryFault(bool fluff) {
    const std::map<std::string, std::string> inputs = BatchInputs();
    const CleanRun clean = RunClean(inputs, fluff);
    for (const Call& call : clean.calls) {
        const auto errors = kInjectedErrors.find(call.name);
        if (errors == kInjectedErrors.end()) continue;
        for (const std::string& error : errors->second)
            RunWithFault(inputs, clean, call, error, fluff);
    }
}

TEST(FaultInjection, EveryFailingCallWithoutTheSwitch) { InjectEveryFault(false); }

TEST(FaultInjection, EveryFailingCallWithTheSwitch) { InjectEveryFault(true); }

// A listing that fails after its first block keeps the entries read so far: the four
// inputs (all in the first block) are converted as in the clean run, and standard
// error says that the directory could not be listed to its end.
TEST(FaultInjection, ReadErrorOfTheListingKeepsWhatWasListed) {
    const std::map<std::string, std::string> inputs = BatchInputs();
    const CleanRun clean = RunClean(inputs, true);
    std::vector<Call> reads;
    for (const Call& call : clean.calls)
        if (call.name.rfind("getdents", 0) == 0) reads.push_back(call);
    ASSERT_EQ(reads.size(), 2u) << "one block of entries and the end";

    const std::string eio = std::string("vorlis: cannot list \".\": ") + std::strerror(EIO) + "\n";
    for (std::size_t failing = 0; failing < reads.size(); ++failing) {
        SCOPED_TRACE(reads[failing].line);
        TempDir dir;
        WriteInputs(dir.path, inputs);
        const std::string inject =
            reads[failing].name + ":error=EIO:when=" + std::to_string(reads[failing].k);
        const std::string log = dir.path.string() + ".trace";
        const TracedRun run = RunInDirectory(
            TracedVorlis(log, {"-e", "trace=" + reads[failing].name, "-e", "inject=" + inject},
                         true),
            dir.path);
        EXPECT_EQ(InjectedCalls(ReadFile(log)).size(), 1u);
        fs::remove(log);
        ExpectEndedWell(run);
        // D is refused as ever once it is listed.
        EXPECT_EQ(run.errors, failing == 0 ? eio : eio + kDRefused);
        if (failing == 0) {
            EXPECT_EQ(run.console, "");
            for (const auto& [name, bytes] : OutputsIn(dir.path))
                EXPECT_FALSE(bytes.has_value()) << name;
        } else {
            EXPECT_TRUE(OutputsIn(dir.path) == clean.outputs);
            for (const char* input : kInputNames)
                EXPECT_NE(run.console.find("<" + std::string(input) + ">\n"), std::string::npos);
        }
    }
}

} // namespace
