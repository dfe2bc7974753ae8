// The steps of one conversion, each on its own: one benchmark design through the
// reader with its trace, the MTF writer, the fluff text writer, and the names of its
// 96 slots.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_designs.h"
#include "hmp/design_reader.h"
#include "tables/code_tables.h"
#include "writers/write_fluff_text.h"
#include "writers/write_mtf.h"

namespace {

// A temporary stream holding `bytes`, positioned at its start.
std::FILE* StreamOf(const std::string& bytes) {
    std::FILE* stream = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    return stream;
}

// Every design kind of the benchmark: Inner Sphere biped, Clan omnimech, quad.
constexpr int kDesignKinds = 3;

std::unique_ptr<MechDesign> ReadQuietly(const std::string& hmp) {
    std::FILE* in = StreamOf(hmp);
    std::FILE* trace = std::tmpfile();
    auto design = std::make_unique<MechDesign>();
    ByteReader reader{in};
    ReadDesign(reader, *design, trace);
    std::fclose(trace);
    std::fclose(in);
    return design;
}

void BM_ReadDesignWithTrace(benchmark::State& state) {
    const std::string hmp =
        hmp_builder::BuildHmp(bench::BenchDesign(static_cast<int>(state.range(0))));
    std::FILE* in = StreamOf(hmp);
    std::FILE* trace = std::tmpfile();
    auto design = std::make_unique<MechDesign>();
    for (auto _ : state) {
        std::rewind(in);
        std::rewind(trace);
        ByteReader reader{in};
        ReadDesign(reader, *design, trace);
        benchmark::DoNotOptimize(design->criticalSlots[CenterTorso][11]);
    }
    std::fclose(trace);
    std::fclose(in);
}
BENCHMARK(BM_ReadDesignWithTrace)->DenseRange(0, kDesignKinds - 1);

void BM_WriteMtf(benchmark::State& state) {
    const auto design =
        ReadQuietly(hmp_builder::BuildHmp(bench::BenchDesign(static_cast<int>(state.range(0)))));
    std::FILE* out = std::tmpfile();
    for (auto _ : state) {
        std::rewind(out);
        WriteMtf(out, *design);
    }
    std::fclose(out);
}
BENCHMARK(BM_WriteMtf)->DenseRange(0, kDesignKinds - 1);

// The copy of the fluff text into its file and onto the console. The text file is
// the null device where there is one, so that the copy is measured and not the disk; a
// temporary file elsewhere.
void BM_WriteFluffText(benchmark::State& state) {
    const hmp_builder::Design source = bench::BenchDesign(0);
    const std::string hmp = hmp_builder::BuildHmp(source);
    const long fluffStart = static_cast<long>(hmp.size() - source.fluff.size());
    std::FILE* txt = std::fopen("/dev/null", "w");
    if (txt == nullptr) txt = std::tmpfile();
    std::FILE* in = StreamOf(hmp);
    std::FILE* console = std::tmpfile();
    for (auto _ : state) {
        std::fseek(in, fluffStart, SEEK_SET);
        std::rewind(console);
        std::rewind(txt);
        ByteReader reader{in};
        reader.bytesRead = static_cast<std::uint64_t>(fluffStart); // where the reads stand
        ConsoleSink sink{console};
        benchmark::DoNotOptimize(WriteFluffText(reader, static_cast<long>(hmp.size()), txt, sink));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.fluff.size()));
    std::fclose(console);
    std::fclose(in);
    std::fclose(txt);
}
BENCHMARK(BM_WriteFluffText);

void BM_EquipmentNameOfEverySlot(benchmark::State& state) {
    const auto design =
        ReadQuietly(hmp_builder::BuildHmp(bench::BenchDesign(static_cast<int>(state.range(0)))));
    for (auto _ : state) {
        for (const auto& slots : design->criticalSlots) {
            for (SlotCode code : slots) {
                std::string name = EquipmentName(code, design->techBase);
                benchmark::DoNotOptimize(name.data());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 96);
}
BENCHMARK(BM_EquipmentNameOfEverySlot)->DenseRange(0, kDesignKinds - 1);

} // namespace

BENCHMARK_MAIN();
