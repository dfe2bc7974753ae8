// The batch benchmark: converts directories of 100, 1,000 and 10,000 designs with
//   vorlis /t "DIR/*.HMP" > /dev/null
// and runs the I/O floor (io_floor) over the same directory, alternately, and prints
// the median wall time of each, their ratio, the time per file and the peak resident
// memory of each (as /usr/bin/time reports it).
//
//   batch_bench VORLIS IO_FLOOR WORK_DIRECTORY [RUNS [N ...]]
//
// A first run of each program warms the page cache and is not counted; the first
// run of vorlis also tells the floor how many bytes to write for each file. The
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
    const fs::path peakFile = directory / "peak-rss.txt";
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

// The sizes file of io_floor, learnt from what vorlis left: each input's MTF and TXT
// sizes, and its console bytes, which run from its path line to the next one.
void WriteFloorSizes(const fs::path& work, const std::string& directory, const fs::path& console,
                     const fs::path& sizesFile) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work / directory)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".HMP")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());

    const std::string printed = ReadWhole(console);
    std::vector<std::size_t> starts;
    for (const std::string& name : names) {
        const std::string pathLine = "<" + directory + "/" + name + ">\n";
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
        const fs::path stem = work / directory / names[i].substr(0, names[i].size() - 4);
        sizes << names[i] << ' ' << fs::file_size(stem.string() + ".MTF") << ' '
              << fs::file_size(stem.string() + ".TXT") << ' ' << starts[i + 1] - starts[i] << '\n';
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One batch size: its directory, the two commands, and what their runs measured.
struct Batch {
    int files;
    std::vector<std::string> vorlisArgs;
    std::vector<std::string> floorArgs;
    std::vector<Run> vorlisRuns;
    std::vector<Run> floorRuns;
};

// Writes the designs, runs each program once to warm the cache, and learns from the
// first run of vorlis what the floor has to write.
Batch Prepare(const std::string& vorlis, const std::string& floor, const fs::path& work,
              int files) {
    const std::string directory = "designs-" + std::to_string(files);
    fs::remove_all(work / directory);
    bench::WriteBenchDesigns(work / directory, files);

    const fs::path console = work / (directory + "-console.txt");
    const fs::path sizes = work / (directory + "-sizes.txt");
    Batch batch{
        files, {vorlis, "/t", directory + "/*.HMP"}, {floor, directory, sizes.string()}, {}, {}};
    RunProgram(batch.vorlisArgs, work, console);
    WriteFloorSizes(work, directory, console, sizes);
    RunProgram(batch.floorArgs, work, "/dev/null");
    return batch;
}

struct Result {
    int files;
    double vorlisSeconds;
    double floorSeconds;
    double vorlisCpuSeconds;
    double floorCpuSeconds;
    long vorlisKiB;
    long floorKiB;
};

// Medians of the times, the highest peak of the memory.
Result Summarize(const Batch& batch) {
    const auto median = [](const std::vector<Run>& runs, double Run::*field) {
        std::vector<double> values;
        for (const Run& run : runs) values.push_back(run.*field);
        return Median(values);
    };
    const auto peak = [](const std::vector<Run>& runs) {
        long highest = 0;
        for (const Run& run : runs) highest = std::max(highest, run.peakKiB);
        return highest;
    };
    return {batch.files,
            median(batch.vorlisRuns, &Run::seconds),
            median(batch.floorRuns, &Run::seconds),
            median(batch.vorlisRuns, &Run::cpuSeconds),
            median(batch.floorRuns, &Run::cpuSeconds),
            peak(batch.vorlisRuns),
            peak(batch.floorRuns)};
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintTargets(const std::vector<Result>& results) {
    const Result* small = nullptr;
    const Result* thousand = nullptr;
    const Result* large = nullptr;
    for (const Result& r : results) {
        if (r.files == 100) small = &r;
        if (r.files == 1000) thousand = &r;
        if (r.files == 10000) large = &r;
    }
    std::printf("\nTargets:\n");
    for (const Result* r : {thousand, large}) {
        if (r == nullptr) continue;
        const double ratio = r->vorlisSeconds / r->floorSeconds;
        std::printf("  vorlis / floor at %d files: %.2f (at most 1.25): %s\n", r->files, ratio,
                    Verdict(ratio <= 1.25));
    }
    if (thousand != nullptr && large != nullptr) {
        const double change =
            (large->vorlisSeconds / large->files) / (thousand->vorlisSeconds / thousand->files) - 1;
        std::printf("  time per file, 10,000 against 1,000 files: %+.1f%% (within 10%%): %s\n",
                    100 * change, Verdict(change <= 0.10 && change >= -0.10));
    }
    if (small != nullptr && large != nullptr) {
        const long growth = large->vorlisKiB - small->vorlisKiB;
        std::printf("  peak memory, 10,000 against 100 files: %+ld KiB (within 1024 KiB): %s\n",
                    growth, Verdict(growth <= 1024));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: batch_bench VORLIS IO_FLOOR WORK_DIRECTORY [RUNS [N ...]]\n");
        return 2;
    }
    const fs::path work = fs::absolute(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    std::vector<int> counts;
    for (int i = 5; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {100, 1000, 10000};
    fs::create_directories(work);

    std::printf("vorlis /t \"DIR/*.HMP\" > /dev/null against the I/O floor, median of %d runs "
                "each after a warm-up\n\n",
                runs);
    std::fflush(stdout);
    std::printf("%7s %10s %10s %6s %12s %12s %10s %10s %10s %10s\n", "files", "vorlis ms",
                "floor ms", "ratio", "vorlis us/f", "floor us/f", "vorlis cpu", "floor cpu",
                "vorlis KiB", "floor KiB");
    std::vector<Batch> batches;
    for (int files : counts)
        batches.push_back(Prepare(fs::absolute(argv[1]), fs::absolute(argv[2]), work, files));
    // Round by round, every size in turn, so that a change in the machine's load
    // falls on all of them alike.
    for (int round = 0; round < runs; ++round) {
        for (Batch& batch : batches) {
            batch.vorlisRuns.push_back(RunProgram(batch.vorlisArgs, work, "/dev/null"));
            batch.floorRuns.push_back(RunProgram(batch.floorArgs, work, "/dev/null"));
        }
    }
    std::vector<Result> results;
    for (const Batch& batch : batches) {
        const Result r = Summarize(batch);
        std::printf("%7d %10.1f %10.1f %6.2f %12.1f %12.1f %10.1f %10.1f %10ld %10ld\n", r.files,
                    1e3 * r.vorlisSeconds, 1e3 * r.floorSeconds, r.vorlisSeconds / r.floorSeconds,
                    1e6 * r.vorlisSeconds / r.files, 1e6 * r.floorSeconds / r.files,
                    1e3 * r.vorlisCpuSeconds, 1e3 * r.floorCpuSeconds, r.vorlisKiB, r.floorKiB);
        results.push_back(r);
    }
    std::printf("\n(ms: median wall time; us/f: of it per file; cpu: median user and system "
                "time in ms; KiB: peak resident memory)\n");
    PrintTargets(results);
    return 0;
}
