// The batch benchmark: converts directories of 1,000, 10,000 and 20,000 designs with
//   vorlis /t "*.HMP" > /dev/null                (quoted: vorlis expands it)
//   vorlis /t D00000.HMP D00001.HMP ... > /dev/null  (expanded: as a shell hands it over)
// run in the directory, and runs the I/O floor (io_floor) over it, alternately, and prints
// the median wall time of each, their ratios, the time per file and the peak resident
// memory of each (as /usr/bin/time reports it). The floor runs in both of its forms: with
// each output written in place, and replaced whole as vorlis replaces it.
//
//   batch_bench VORLIS IO_FLOOR WORK_DIRECTORY [RUNS [N ...]]
//
// A first run of each program warms the page cache and is not counted; the first
// run of vorlis also tells the floor how many bytes to write for each file, and the
// first run of the expanded form must print the same console as the quoted one. The
// timed runs go round the sizes, and every run starts with nothing left to write to
// the disk.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_designs.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds;    // wall time
    double cpuSeconds; // user and system time of the program
    long peakKiB;      // the program's peak resident set
};

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `args` in `directory` with standard output sent to `output`, and waits. The
// program is started through /usr/bin/time, which reports its peak resident set: a
// child of this process would count this process's own pages too, which fork
// shares with it until exec.
Run RunProgram(const std::vector<std::string>& args, const fs::path& directory,
               const fs::path& output) {
    // Beside the directory of designs, so that no search of the program meets it.
    const fs::path peakFile = directory.parent_path() / "peak-rss.txt";
    std::vector<std::string> command = {"/usr/bin/time", "-f", "%M", "-o", peakFile.string()};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // What the previous run left for the disk to write would otherwise be written
    // during this one, and more of it the bigger the batch.
    sync();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(directory.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{}; // of /usr/bin/time and the program that it waited for
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "batch_bench: %s failed (is /usr/bin/time installed?)\n",
                     args[0].c_str());
        std::exit(1);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto seconds = [](const timeval& t) { return t.tv_sec + 1e-6 * t.tv_usec; };
    return {elapsed.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
            std::atol(ReadWhole(peakFile).c_str())};
}

// The sizes file of io_floor, learnt from what vorlis left in `directory`: each input's
// MTF and TXT sizes, and its console bytes, which run from its path line to the next one.
void WriteFloorSizes(const fs::path& directory, const fs::path& console,
                     const fs::path& sizesFile) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".HMP")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());

    const std::string printed = ReadWhole(console);
    std::vector<std::size_t> starts;
    for (const std::string& name : names) {
        const std::string pathLine = "<" + name + ">\n";
        const std::size_t from = starts.empty() ? 0 : starts.back() + 1;
        const std::size_t at = printed.find(pathLine, from);
        if (at == std::string::npos || (starts.empty() && at != 0)) {
            std::fprintf(stderr, "batch_bench: vorlis printed no path line for %s\n", name.c_str());
            std::exit(1);
        }
        starts.push_back(at);
    }
    starts.push_back(printed.size());

    std::ofstream sizes(sizesFile);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path stem = directory / names[i].substr(0, names[i].size() - 4);
        sizes << names[i] << ' ' << fs::file_size(stem.string() + ".MTF") << ' '
              << fs::file_size(stem.string() + ".TXT") << ' ' << starts[i + 1] - starts[i] << '\n';
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The four programs that each batch size is measured with: vorlis in its two forms,
// and the floor writing in place and replacing whole.
enum Form { kQuoted, kExpanded, kFloor, kReplacingFloor, kForms };
const char* const kFormNames[kForms] = {"quoted", "expanded", "floor", "replacing floor"};

// Four orders of the four programs in a size's directory, a balanced Latin square: over
// a multiple of four rounds each program runs first after the change of directory,
// second, third and fourth equally often, and right after each of the others equally
// often, so that no program pays more often than another for what the one before it
// left behind.
constexpr int kOrderCount = 4;
constexpr Form kOrders[kOrderCount][kForms] = {
    {kQuoted, kExpanded, kReplacingFloor, kFloor},
    {kExpanded, kFloor, kQuoted, kReplacingFloor},
    {kFloor, kReplacingFloor, kExpanded, kQuoted},
    {kReplacingFloor, kQuoted, kFloor, kExpanded},
};

// One batch size: its directory, the four commands, and what their runs measured.
struct Batch {
    int files;
    fs::path directory; // where the programs run
    std::vector<std::string> args[kForms];
    std::vector<Run> runs[kForms];
};

// What a shell hands over for *.HMP: one argument per file, in the shell's order,
// which for these names (all upper case and digits) is byte order.
std::vector<std::string> ExpandedArgs(const std::string& vorlis, const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with(".HMP")) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), {vorlis, "/t"});
    return names;
}

// Writes the designs, runs each program once to warm the cache, learns from the first
// run of vorlis what the floor has to write, and makes sure that both forms of the
// command line convert the same files alike.
Batch Prepare(const std::string& vorlis, const std::string& floor, const fs::path& work,
              int files) {
    const std::string name = "designs-" + std::to_string(files);
    const fs::path directory = work / name;
    fs::remove_all(directory);
    bench::WriteBenchDesigns(directory, files);

    const fs::path console = work / (name + "-console.txt");
    const fs::path expandedConsole = work / (name + "-expanded-console.txt");
    const fs::path sizes = work / (name + "-sizes.txt");
    Batch batch{files, directory, {}, {}};
    batch.args[kQuoted] = {vorlis, "/t", "*.HMP"};
    batch.args[kExpanded] = ExpandedArgs(vorlis, directory);
    batch.args[kFloor] = {floor, ".", sizes.string()};
    batch.args[kReplacingFloor] = {floor, ".", sizes.string(), "--replace"};
    RunProgram(batch.args[kQuoted], directory, console);
    WriteFloorSizes(directory, console, sizes);
    RunProgram(batch.args[kExpanded], directory, expandedConsole);
    if (ReadWhole(console) != ReadWhole(expandedConsole)) {
        std::fprintf(stderr, "batch_bench: the two forms printed different consoles in %s\n",
                     name.c_str());
        std::exit(1);
    }
    RunProgram(batch.args[kFloor], directory, "/dev/null");
    RunProgram(batch.args[kReplacingFloor], directory, "/dev/null");
    return batch;
}

struct Result {
    int files;
    double seconds[kForms];    // median wall time
    double cpuSeconds[kForms]; // median user and system time
    long peakKiB[kForms];      // the highest peak resident memory
};

// Medians of the times, the highest peak of the memory.
Result Summarize(const Batch& batch) {
    const auto median = [](const std::vector<Run>& runs, double Run::*field) {
        std::vector<double> values;
        for (const Run& run : runs) values.push_back(run.*field);
        return Median(values);
    };
    Result result{batch.files, {}, {}, {}};
    for (int form = 0; form < kForms; ++form) {
        const std::vector<Run>& runs = batch.runs[form];
        result.seconds[form] = median(runs, &Run::seconds);
        result.cpuSeconds[form] = median(runs, &Run::cpuSeconds);
        for (const Run& run : runs)
            result.peakKiB[form] = std::max(result.peakKiB[form], run.peakKiB);
    }
    return result;
}

double PerFile(const Result& r, Form form) { return r.seconds[form] / r.files; }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

const Result* Find(const std::vector<Result>& results, int files) {
    for (const Result& r : results)
        if (r.files == files) return &r;
    return nullptr;
}

void PrintTargets(const std::vector<Result>& results) {
    const Result* thousand = Find(results, 1000);
    const Result* tenThousand = Find(results, 10000);
    const Result* twentyThousand = Find(results, 20000);
    std::printf("\nTargets:\n");
    for (Form floor : {kFloor, kReplacingFloor})
        for (const Result* r : {thousand, tenThousand}) {
            if (r == nullptr) continue;
            const double ratio = r->seconds[kQuoted] / r->seconds[floor];
            std::printf("  quoted / %s at %d files: %.2f (at most 1.10): %s\n", kFormNames[floor],
                        r->files, ratio, Verdict(ratio <= 1.10));
        }
    for (const Result* r : {tenThousand, twentyThousand}) {
        if (r == nullptr) continue;
        const double ratio = r->seconds[kExpanded] / r->seconds[kQuoted];
        std::printf("  expanded / quoted at %d files: %.2f (at most 1.10): %s\n", r->files, ratio,
                    Verdict(ratio <= 1.10));
    }
    if (thousand == nullptr || twentyThousand == nullptr) return;
    const double change = PerFile(*twentyThousand, kExpanded) / PerFile(*thousand, kExpanded) - 1;
    std::printf("  expanded, time per file at 20,000 against 1,000 files: %+.1f%% (within 10%%): "
                "%s\n",
                100 * change, Verdict(change <= 0.10 && change >= -0.10));
    for (Form form : {kQuoted, kExpanded}) {
        const long growth = twentyThousand->peakKiB[form] - thousand->peakKiB[form];
        std::printf("  %s, peak memory at 20,000 against 1,000 files: %+ld KiB (within 2048 "
                    "KiB): %s\n",
                    kFormNames[form], growth, Verdict(growth <= 2048));
    }
}

void PrintLoad() {
    double load[3];
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: batch_bench VORLIS IO_FLOOR WORK_DIRECTORY [RUNS [N ...]]\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 12;
    std::vector<int> counts;
    for (int i = 5; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 10000, 20000};
    fs::create_directories(work);

    std::printf("vorlis /t \"*.HMP\" (quoted), vorlis /t *.HMP as a shell expands it "
                "(expanded) and the I/O floor writing in place (floor) and replacing whole "
                "(replacing floor), all in the designs' directory > /dev/null, median of %d runs "
                "each after a warm-up\n",
                runs);
    PrintLoad();
    std::fflush(stdout);
    std::vector<Batch> batches;
    for (int files : counts)
        batches.push_back(Prepare(fs::absolute(argv[1]), fs::absolute(argv[2]), work, files));
    // Round by round, every size and form in turn, so that a change in the machine's
    // load falls on all of them alike, each round in the next of the four orders.
    for (int round = 0; round < runs; ++round) {
        for (Batch& batch : batches)
            for (int form : kOrders[round % kOrderCount])
                batch.runs[form].push_back(
                    RunProgram(batch.args[form], batch.directory, "/dev/null"));
    }
    PrintLoad();
    std::printf("\n%6s %9s %9s %9s %9s %6s %6s %6s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "files",
                "quoted", "expanded", "floor", "rfloor", "q/fl", "q/rfl", "ex/q", "q us/f",
                "ex us/f", "q cpu", "ex cpu", "fl cpu", "rfl cpu", "q KiB", "ex KiB", "fl KiB");
    std::vector<Result> results;
    for (const Batch& batch : batches) {
        const Result r = Summarize(batch);
        std::printf(
            "%6d %9.1f %9.1f %9.1f %9.1f %6.2f %6.2f %6.2f %8.1f %8.1f %8.1f %8.1f "
            "%8.1f %8.1f %8ld %8ld %8ld\n",
            r.files, 1e3 * r.seconds[kQuoted], 1e3 * r.seconds[kExpanded], 1e3 * r.seconds[kFloor],
            1e3 * r.seconds[kReplacingFloor], r.seconds[kQuoted] / r.seconds[kFloor],
            r.seconds[kQuoted] / r.seconds[kReplacingFloor],
            r.seconds[kExpanded] / r.seconds[kQuoted], 1e6 * PerFile(r, kQuoted),
            1e6 * PerFile(r, kExpanded), 1e3 * r.cpuSeconds[kQuoted], 1e3 * r.cpuSeconds[kExpanded],
            1e3 * r.cpuSeconds[kFloor], 1e3 * r.cpuSeconds[kReplacingFloor], r.peakKiB[kQuoted],
            r.peakKiB[kExpanded], r.peakKiB[kFloor]);
        results.push_back(r);
    }
    std::printf("\n(quoted, expanded, floor, rfloor (the replacing floor): median wall time in "
                "ms; q/fl, q/rfl and ex/q: ratios of them; us/f: wall time per file; cpu: median "
                "user and system time in ms; KiB: peak resident memory)\n");
    PrintTargets(results);
    return 0;
}
