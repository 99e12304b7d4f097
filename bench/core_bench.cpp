// Core benchmarks: reading a whole source folder, writing every file, and
// number text.

#include "data_generator.h"

#include "core/entries.h"
#include "core/file_writer.h"
#include "core/numbers.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>

using namespace tolvex;

namespace {

struct Entries {
    HullList hulls;
    ComponentList comps;
};

Entries read_folder(const bench::SourceFolder& folder)
{
    Entries out;
    for (const auto& f : folder.hull_files) {
        HullList part = parse_shiphull_file(f);
        out.hulls.insert(out.hulls.end(), std::make_move_iterator(part.begin()),
                         std::make_move_iterator(part.end()));
    }
    for (const auto& f : folder.comp_files) {
        ComponentList part = parse_componentdef_file(f);
        out.comps.insert(out.comps.end(), std::make_move_iterator(part.begin()),
                         std::make_move_iterator(part.end()));
    }
    return out;
}

void BM_ReadFolder(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    std::size_t entries = 0;
    for (auto _ : state) {
        Entries e = read_folder(folder);
        entries = e.hulls.size() + e.comps.size();
        benchmark::DoNotOptimize(e);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries));
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_SaveFiles(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    Entries e = read_folder(folder);
    // New values for every entry, as after Preview.
    for (auto& h : e.hulls)
        h.new_value = apply_display(h.original, 1.0 / 6.0);
    for (auto& c : e.comps) {
        if (c.x_orig)
            c.x_new = apply_body(*c.x_orig, 1.0 / 6.0);
        if (c.y_orig)
            c.y_new = apply_body(*c.y_orig, 1.0 / 6.0);
    }
    const std::string dst = folder.path + "_target";  // beside the source, removed with it

    for (auto _ : state) {
        const SaveResult r = save_files(e.hulls, e.comps, dst);
        if (r.saved != 8 || !r.failures.empty())
            state.SkipWithError("saving failed");
    }
    std::int64_t written = 0;
    for (const auto* files : {&folder.hull_files, &folder.comp_files})
        for (const auto& f : *files)
            written += QFileInfo(QDir(QString::fromStdString(dst)).filePath(
                                     QFileInfo(QString::fromStdString(f)).fileName()))
                           .size();
    state.SetBytesProcessed(state.iterations() * written);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(e.hulls.size() + e.comps.size()));
}

void BM_NumberTextDoubles(benchmark::State& state)
{
    // Values as the tool writes them: two-place results and arbitrary doubles.
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<int> hundredths(-100000, 100000);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    std::vector<double> values(1'000'000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 2 ? round2(hundredths(gen) / 100.0) : any(gen);

    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(number_text(v));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

} // namespace

BENCHMARK(BM_ReadFolder)->Arg(10'000)->Arg(100'000)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFiles)->Arg(10'000)->Arg(100'000)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberTextDoubles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
