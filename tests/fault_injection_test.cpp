// No fault of the machine may lose a file silently. A batch is converted once cleanly,
// under strace, to learn every system call that the program itself makes (those after
// its first own call, the check of descriptor 0; before it the dynamic loader works).
// Then, for every kind of call that carries its I/O (opens, directory opens and reads,
// reads, writes, seeks, the stat family that tells sizes and positions, descriptor
// flags, truncation, closes), the k-th call of the kind is made to fail, for every k of
// the clean run, each in a run of its own. Faults are made at the system call, where
// the C library's stdio makes its own calls too.
//
// The batch is given in two forms: the program's own search of "*" over three designs
// and a file whose MTF name is its own; and the names one by one, as a shell hands them
// over, whose joined form matches nothing and is split, with two more designs, one
// whose outputs lead to the null device and one whose outputs are FIFOs that the test
// reads while the program runs.
//
// Every run must end normally with status 0, within its time, and leave every input as
// it was. Every MTF or TXT output that differs from the clean run's, or is missing,
// must have a failure line that accounts for it, on a line of its own, in its file's
// part of the console: an MTF file a line of the MTF file or of what stopped it, a TXT
// file a line of the TXT file or of what stopped it. Each failure line must be on
// standard error too, with its file's path. A file without any part must have
// standard error say why. Where the fault hit a write to the console, only the status,
// the time and the inputs are checked, and where it hit one to standard error, nothing
// that standard error holds.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h> // mkfifo
#include <unistd.h>

#include "tests/support/child_run.h"
#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using child_run::ChildRun;
using child_run::ExpectEndedWell;
using child_run::RunInDirectory;
using test_files::ReadFile;
using test_files::StartsWith;
using test_files::TempDir;

// One form of the batch: its inputs in the order of their conversion, and whether
// they are given one by one.
struct Form {
    const char* what;
    std::vector<std::string> inputs;
    bool split;
};

const Form kSearched{"the search of *", {"A.HMP", "B.HMP", "C.HMP", "D.MTF"}, false};
const Form kSplit{"the names one by one",
                  {"A.HMP", "B.HMP", "C.HMP", "D.MTF", "E.HMP", "F.HMP"},
                  true};

// C's outputs are there before the run, E's are links to the null device, F's are
// FIFOs that the test reads.
const char* const kOldOutputs[] = {"C.MTF", "C.TXT"};
const char* const kOldText = "an earlier run";
const char* const kDeviceOutputs[] = {"E.MTF", "E.TXT"};
const char* const kFifoOutputs[] = {"F.MTF", "F.TXT"};

bool IsOneOf(const std::string& name, const char* const (&names)[2]) {
    return name == names[0] || name == names[1];
}

std::vector<std::string> OutputNamesOf(const std::string& input) {
    const std::string stem = input.substr(0, input.size() - 4);
    std::vector<std::string> names;
    for (const char* extension : {".MTF", ".TXT"})
        if (stem + extension != input) names.push_back(stem + extension);
    return names;
}

// A's echo ends inside a line, B's text spans several blocks of the streams, C is a
// plain design with a short text, and D's MTF name is its own: it is skipped, and must
// be, whatever fails. E and F are C again, for their special outputs.
std::map<std::string, std::string> BatchInputs(const Form& form) {
    // Without the Harrier's weapon of unnamed codes, a clean run warns of nothing.
    Design a = Harrier();
    a.weapons.pop_back();
    a.fluff = "No end";
    Design b = Harrier();
    b.weapons.pop_back();
    b.mechName = "Bigger";
    for (int i = 0; b.fluff.size() < 10000; ++i)
        b.fluff += "Line " + std::to_string(i) + " of a longer text.\r\n";
    Design c;
    c.fluff = "Short.\r\n";
    std::map<std::string, std::string> inputs = {{"A.HMP", hmp_builder::BuildHmp(a)},
                                                 {"B.HMP", hmp_builder::BuildHmp(b)},
                                                 {"C.HMP", hmp_builder::BuildHmp(c)},
                                                 {"D.MTF", hmp_builder::BuildHmp(c)}};
    if (form.split) {
        inputs["E.HMP"] = hmp_builder::BuildHmp(c);
        inputs["F.HMP"] = hmp_builder::BuildHmp(c);
    }
    return inputs;
}

// What standard error says of D in a clean run.
const char* const kDRefused = "vorlis: \"D.MTF\": Output File Is Input File\n";

const char* const kFailureLines[] = {
    "Input File Open Fail",   "Output File Open Fail", "Output File Is Input File",
    "Text File Open Fail",    "Text File Write Fail",  "Input File Read Fail",
    "Output File Write Fail",
};

// The lines that account for an output that differs: what stopped its file before the
// output was opened, a failed read of the input that fed it, and its own failures.
const std::vector<std::string> kMtfAccounts = {
    "Input File Open Fail", "Output File Open Fail",  "Output File Is Input File",
    "Input File Read Fail", "Output File Write Fail",
};
const std::vector<std::string> kTxtAccounts = {
    "Input File Open Fail", "Output File Open Fail", "Output File Is Input File",
    "Input File Read Fail", "Text File Open Fail",   "Text File Write Fail",
};

// The program under strace, writing its trace to `log` ("/dev/null" for none), with
// `tracing` the strace options that pick and tamper with calls.
std::vector<std::string> TracedVorlis(const std::string& log, std::vector<std::string> tracing,
                                      const Form& form, bool fluff) {
    std::vector<std::string> argv = {VORLIS_STRACE_PATH, "-qq", "-o", log};
    argv.insert(argv.end(), tracing.begin(), tracing.end());
    argv.push_back(test_files::VorlisPath());
    if (fluff) argv.push_back("/t");
    if (form.split)
        argv.insert(argv.end(), form.inputs.begin(), form.inputs.end());
    else
        argv.push_back("*");
    return argv;
}

// Every output of the batch, by name: a file's bytes, or what a FIFO's reader got; a
// missing file has no value. The null device's outputs are left out: they read alike
// whatever was written.
using Outputs = std::map<std::string, std::optional<std::string>>;

// The directory of one run: the inputs, and for the split form the special outputs,
// with a reader open on each FIFO from before the run to the end.
class BatchDirectory {
public:
    BatchDirectory(const std::map<std::string, std::string>& inputs, const Form& form)
        : form_(form) {
        for (const auto& [name, bytes] : inputs) test_files::WriteFile(path() / name, bytes);
        if (!form.split) return; // the search would take any other file for an input
        // C's outputs are there from an earlier run: they are emptied once opened.
        for (const char* name : kOldOutputs) test_files::WriteFile(path() / name, kOldText);
        for (const char* name : kDeviceOutputs) fs::create_symlink("/dev/null", path() / name);
        for (const char* name : kFifoOutputs) {
            EXPECT_EQ(mkfifo((path() / name).c_str(), 0600), 0) << name;
            // Open before the run, so that the program's open finds a reader.
            readers_[name] = open((path() / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(readers_[name], 0) << name;
        }
    }
    ~BatchDirectory() {
        for (const auto& [name, fd] : readers_)
            if (fd >= 0) close(fd);
    }
    BatchDirectory(const BatchDirectory&) = delete;
    BatchDirectory& operator=(const BatchDirectory&) = delete;

    const fs::path& path() const { return dir_.path; }

    // Takes what the FIFOs hold now; called while the program runs and after it.
    void Drain() {
        for (const auto& [name, fd] : readers_) {
            char bytes[65536];
            ssize_t got;
            while (fd >= 0 && (got = read(fd, bytes, sizeof bytes)) > 0)
                received_[name].append(bytes, static_cast<std::size_t>(got));
        }
    }

    Outputs Read() const {
        Outputs outputs;
        for (const std::string& input : form_.inputs)
            for (const std::string& name : OutputNamesOf(input)) {
                if (IsOneOf(name, kDeviceOutputs)) continue;
                if (IsOneOf(name, kFifoOutputs)) {
                    const auto got = received_.find(name);
                    outputs[name] = got == received_.end() ? "" : got->second;
                } else {
                    outputs[name] = fs::exists(path() / name)
                                        ? std::optional<std::string>(ReadFile(path() / name))
                                        : std::nullopt;
                }
            }
        return outputs;
    }

private:
    const Form& form_;
    TempDir dir_;
    std::map<std::string, int> readers_;
    std::map<std::string, std::string> received_;
};

// Runs the traced program over `dir`, reading its FIFOs while it runs.
ChildRun RunOver(BatchDirectory& dir, const std::vector<std::string>& argv) {
    child_run::ChildOptions options;
    options.whileRunning = [&dir] { dir.Drain(); };
    const ChildRun run = RunInDirectory(argv, dir.path(), options);
    dir.Drain();
    return run;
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
// contents in the one and its address in the other. The number in the name of a new
// file that replaces an output (".A.MTF.NUMBER.new") tells the process apart: it is
// left out.
std::string Signature(const std::string& line, const std::string& name) {
    std::size_t end = line.find_first_of(",)");
    if (name == "openat" && end != std::string::npos) end = line.find_first_of(",)", end + 1);
    std::string signature = line.substr(0, end);
    for (std::size_t tail = signature.find(".new\""); tail != std::string::npos;
         tail = signature.find(".new\"", tail + 1)) {
        std::size_t digits = tail;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(signature[digits - 1])))
            --digits;
        signature.erase(digits, tail - digits);
        tail = digits;
    }
    return signature;
}

// The errors that each kind of call is made to fail with; calls of other kinds are
// left alone.
const std::map<std::string, std::vector<std::string>> kInjectedErrors = {
    {"open", {"EACCES"}},  {"openat", {"EACCES"}},  {"getdents64", {"EIO"}},
    {"getdents", {"EIO"}}, {"read", {"EIO"}},       {"write", {"ENOSPC", "EIO"}},
    {"lseek", {"EIO"}},    {"newfstatat", {"EIO"}}, {"fstat", {"EIO"}},
    {"stat", {"EIO"}},     {"lstat", {"EIO"}},      {"statx", {"EIO"}},
    {"fcntl", {"EINVAL"}}, {"close", {"EIO"}},      {"ftruncate", {"EIO"}},
    {"rename", {"EIO"}},   {"fchmod", {"EPERM"}},
};

bool StartsLine(const std::string& text, std::size_t at) { return at == 0 || text[at - 1] == '\n'; }

// The part of the console that belongs to `input`: from its path line to the next path
// line of the batch, or the end. Empty when it has no path line.
std::string ConsolePart(const std::string& console, const Form& form, const std::string& input) {
    const std::size_t begin = console.find("<" + input + ">\n");
    if (begin == std::string::npos) return "";
    std::size_t end = console.size();
    for (const std::string& other : form.inputs) {
        const std::size_t next = console.find("<" + other + ">\n", begin + 1);
        if (next != std::string::npos && next < end) end = next;
    }
    return console.substr(begin, end - begin);
}

bool HasLineOf(const std::string& part, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (part.find("\n" + line + "\n") != std::string::npos) return true;
    return false;
}

bool HasFailureLine(const std::string& part) {
    return HasLineOf(part, std::vector<std::string>(std::begin(kFailureLines), std::end(kFailureLines)));
}

// Every failure line that the console shows begins a line of its own.
void ExpectFailureLinesStartLines(const std::string& console) {
    for (const char* line : kFailureLines)
        for (std::size_t at = console.find(line); at != std::string::npos;
             at = console.find(line, at + 1))
            EXPECT_TRUE(StartsLine(console, at)) << "\"" << line << "\" inside a line";
}

// The files that standard error may name for a failure line of `input`: the one whose
// open, read or write failed. An output that is (or cannot be told from) the input may
// be either output; D's refusal is of its MTF name, which is D itself.
std::vector<std::string> FilesNamedBy(const std::string& line, const std::string& input) {
    const std::string stem = input.substr(0, input.size() - 4);
    if (line.starts_with("Input ")) return {input};
    if (line.starts_with("Text ")) return {stem + ".TXT"};
    if (line == "Output File Is Input File") return {stem + ".MTF", stem + ".TXT"};
    return {stem + ".MTF"};
}

// Each failure line in the console part of `input` is on standard error too, as
// `vorlis: "FILE": LINE`, with or without a reason after it.
void ExpectFailureLinesOnStandardError(const std::string& part, const std::string& input,
                                       const std::string& errors) {
    for (const char* line : kFailureLines) {
        if (part.find("\n" + std::string(line) + "\n") == std::string::npos) continue;
        bool told = false;
        for (const std::string& file : FilesNamedBy(line, input)) {
            const std::string prefix = "vorlis: \"" + file + "\": " + line;
            told = told || errors.find(prefix + "\n") != std::string::npos ||
                   errors.find(prefix + ": ") != std::string::npos;
        }
        EXPECT_TRUE(told) << "\"" << line << "\" of " << input << " not on standard error:\n"
                          << errors;
    }
}

void ExpectOnlyOwnErrorLines(const std::string& errors) {
    for (const std::string& line : test_files::Lines(errors))
        EXPECT_EQ(line.rfind("vorlis: ", 0), 0u) << errors;
}

struct CleanRun {
    std::vector<Call> calls;
    Outputs outputs;
};

CleanRun RunClean(const std::map<std::string, std::string>& inputs, const Form& form,
                  bool fluff) {
    BatchDirectory dir(inputs, form);
    const std::string log = dir.path().string() + ".trace";
    const ChildRun run = RunOver(dir, TracedVorlis(log, {}, form, fluff));
    CleanRun clean{OwnCalls(ReadFile(log)), dir.Read()};
    fs::remove(log);
    ExpectEndedWell(run);
    EXPECT_EQ(run.errors, kDRefused);
    std::vector<std::string> converted = {"A.HMP", "B.HMP", "C.HMP"};
    if (form.split) converted.insert(converted.end(), {"E.HMP", "F.HMP"});
    for (const std::string& input : converted) {
        SCOPED_TRACE(input);
        EXPECT_FALSE(HasFailureLine(ConsolePart(run.console, form, input))) << run.console;
        if (input == "E.HMP") continue; // its outputs are the null device
        const std::vector<std::string> names = OutputNamesOf(input);
        EXPECT_FALSE(StartsWith(clean.outputs[names[0]].value_or(kOldText), kOldText));
        if (fluff) {
            EXPECT_FALSE(StartsWith(clean.outputs[names[1]].value_or(kOldText), kOldText));
        } else if (form.split && IsOneOf(names[1], kOldOutputs)) {
            EXPECT_EQ(clean.outputs[names[1]], kOldText) << "written without /t";
        } else {
            EXPECT_EQ(clean.outputs[names[1]].value_or(""), "");
        }
    }
    EXPECT_EQ(ConsolePart(run.console, form, "D.MTF"), "<D.MTF>\nOutput File Is Input File\n");
    EXPECT_FALSE(clean.outputs["D.TXT"].has_value());
    EXPECT_FALSE(clean.calls.empty())
        << "the program's own calls were not found in the trace (may this process trace a "
           "child?): "
        << run.errors;
    return clean;
}

// One run with the k-th call of `call`'s name failing with `error`, and its checks.
void RunWithFault(const std::map<std::string, std::string>& inputs, const Form& form,
                  const CleanRun& clean, const Call& call, const std::string& error, bool fluff) {
    SCOPED_TRACE(call.name + " #" + std::to_string(call.k) + " fails with " + error + ": " +
                 call.line);
    BatchDirectory dir(inputs, form);
    const std::string inject = call.name + ":error=" + error + ":when=" + std::to_string(call.k);
    const std::string log = dir.path().string() + ".trace";
    const ChildRun run = RunOver(
        dir, TracedVorlis(log, {"-e", "trace=" + call.name, "-e", "inject=" + inject}, form, fluff));
    const std::vector<std::string> injected = InjectedCalls(ReadFile(log));
    fs::remove(log);

    ASSERT_EQ(injected.size(), 1u) << "the fault was not made once";
    EXPECT_EQ(Signature(injected[0], call.name), Signature(call.line, call.name))
        << "the failed call is not the clean run's";
    ExpectEndedWell(run);
    for (const auto& [name, bytes] : inputs)
        EXPECT_TRUE(ReadFile(dir.path() / name) == bytes) << name << " was changed";
    // Up to the fault the run is the clean run, so its k-th call is the one traced. A
    // failed write to the console loses console text alone: every file is the clean
    // run's.
    if (call.name == "write" && StartsWith(call.line, "write(1,")) {
        ExpectOnlyOwnErrorLines(run.errors);
        EXPECT_TRUE(dir.Read() == clean.outputs) << "a failed console write changed a file";
        return;
    }

    ExpectFailureLinesStartLines(run.console);
    ExpectOnlyOwnErrorLines(run.errors);
    // The designs are there, whatever fails: only a listing can have gone wrong.
    EXPECT_EQ(run.errors.find("no file matches"), std::string::npos) << run.errors;
    const bool errorsWhole = !(call.name == "write" && StartsWith(call.line, "write(2,"));
    const Outputs outputs = dir.Read();
    for (const std::string& input : form.inputs) {
        const std::string part = ConsolePart(run.console, form, input);
        if (errorsWhole) ExpectFailureLinesOnStandardError(part, input, run.errors);
        for (const std::string& output : OutputNamesOf(input)) {
            if (IsOneOf(output, kDeviceOutputs)) continue;
            if (outputs.at(output) == clean.outputs.at(output)) continue;
            SCOPED_TRACE(output + " differs from the clean run's");
            const bool isMtf = output.substr(output.size() - 4) == ".MTF";
            if (part.empty())
                EXPECT_NE(run.errors.find("vorlis: cannot list \".\": "), std::string::npos)
                    << "no console part and no word on standard error";
            else
                EXPECT_TRUE(HasLineOf(part, isMtf ? kMtfAccounts : kTxtAccounts))
                    << "no failure line of the " << (isMtf ? "MTF" : "TXT") << " file in:\n"
                    << part;
        }
    }
}

void InjectEveryFault(const Form& form, bool fluff) {
    SCOPED_TRACE(form.what);
    const std::map<std::string, std::string> inputs = BatchInputs(form);
    const CleanRun clean = RunClean(inputs, form, fluff);
    for (const Call& call : clean.calls) {
        const auto errors = kInjectedErrors.find(call.name);
        if (errors == kInjectedErrors.end()) continue;
        for (const std::string& error : errors->second)
            RunWithFault(inputs, form, clean, call, error, fluff);
    }
}

TEST(FaultInjection, EveryFailingCallWithoutTheSwitch) { InjectEveryFault(kSearched, false); }

TEST(FaultInjection, EveryFailingCallWithTheSwitch) { InjectEveryFault(kSearched, true); }

TEST(FaultInjection, EveryFailingCallOfSplitNamesAndSpecialOutputsWithoutTheSwitch) {
    InjectEveryFault(kSplit, false);
}

TEST(FaultInjection, EveryFailingCallOfSplitNamesAndSpecialOutputsWithTheSwitch) {
    InjectEveryFault(kSplit, true);
}

// A listing that fails after its first block keeps the entries read so far: the four
// inputs (all in the first block) are converted as in the clean run, and standard
// error says that the directory could not be listed to its end.
TEST(FaultInjection, ReadErrorOfTheListingKeepsWhatWasListed) {
    const std::map<std::string, std::string> inputs = BatchInputs(kSearched);
    const CleanRun clean = RunClean(inputs, kSearched, true);
    std::vector<Call> reads;
    for (const Call& call : clean.calls)
        if (StartsWith(call.name, "getdents")) reads.push_back(call);
    ASSERT_EQ(reads.size(), 2u) << "one block of entries and the end";

    const std::string eio = std::string("vorlis: cannot list \".\": ") + std::strerror(EIO) + "\n";
    for (std::size_t failing = 0; failing < reads.size(); ++failing) {
        SCOPED_TRACE(reads[failing].line);
        BatchDirectory dir(inputs, kSearched);
        const std::string inject =
            reads[failing].name + ":error=EIO:when=" + std::to_string(reads[failing].k);
        const std::string log = dir.path().string() + ".trace";
        const ChildRun run = RunOver(
            dir, TracedVorlis(log, {"-e", "trace=" + reads[failing].name, "-e", "inject=" + inject},
                              kSearched, true));
        EXPECT_EQ(InjectedCalls(ReadFile(log)).size(), 1u);
        fs::remove(log);
        ExpectEndedWell(run);
        // D is refused as ever once it is listed.
        EXPECT_EQ(run.errors, failing == 0 ? eio : eio + kDRefused);
        if (failing == 0) {
            EXPECT_EQ(run.console, "");
            for (const auto& [name, bytes] : dir.Read()) EXPECT_FALSE(bytes.has_value()) << name;
        } else {
            EXPECT_TRUE(dir.Read() == clean.outputs);
            for (const std::string& input : kSearched.inputs)
                EXPECT_NE(run.console.find("<" + input + ">\n"), std::string::npos);
        }
    }
}

} // namespace
