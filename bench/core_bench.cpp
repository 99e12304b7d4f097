// Core benchmarks: reading a whole source folder, writing every file, and
// number text. The analysis is measured against expat parsing the same files
// without handlers (what xmlwf does), and against the save, in one run.

#include "data_generator.h"

#include "core/analysis.h"
#include "core/entries.h"
#include "core/file_writer.h"
#include "core/numbers.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <ctime>
#include <iterator>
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

// New values for every entry, as after Preview.
template <typename Hulls, typename Comps>
void preview(Hulls& hulls, Comps& comps)
{
    for (auto& h : hulls)
        h.new_value = apply_display(h.original, 1.0 / 6.0);
    for (auto& c : comps) {
        if (c.x_orig)
            c.x_new = apply_body(*c.x_orig, 1.0 / 6.0);
        if (c.y_orig)
            c.y_new = apply_body(*c.y_orig, 1.0 / 6.0);
    }
}

void BM_SaveFiles(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    Entries e = read_folder(folder);
    preview(e.hulls, e.comps);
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

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What xmlwf does with a file: read it whole and let expat check it, with no
// handlers set.
bool expat_check(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(std::ftell(f)));
        std::rewind(f);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

// Each iteration runs, one after the other, expat alone over the files, the
// analysis (listing and reading the folder), Preview and the save of every
// file, each timed in processor time. The reported time is the analysis';
// "analysis/expat" and "analysis/save" are the ratios of the sums.
void BM_AnalysisVersusExpat(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    const std::string dst = folder.path + "_target";  // beside the source, removed with it
    double expat = 0, analysis = 0, save = 0;
    for (auto _ : state) {
        double start = cpu_seconds();
        for (const auto* files : {&folder.hull_files, &folder.comp_files})
            for (const auto& f : *files)
                if (!expat_check(f))
                    state.SkipWithError("expat refused a file");
        expat += cpu_seconds() - start;

        start = cpu_seconds();
        AnalysisResult result = read_data_files(*find_data_files(folder.path));
        const double read = cpu_seconds() - start;
        analysis += read;
        state.SetIterationTime(read);

        preview(result.hulls, result.comps);
        start = cpu_seconds();
        const SaveResult saved = save_files(result.hulls, result.comps, dst);
        save += cpu_seconds() - start;
        if (saved.saved != 8 || !saved.failures.empty())
            state.SkipWithError("saving failed");
    }
    const double n = static_cast<double>(state.iterations());
    const double mb = static_cast<double>(folder.bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * folder.bytes);
    state.counters["expat_ms"] = 1000 * expat / n;
    state.counters["save_ms"] = 1000 * save / n;
    state.counters["analysis/expat"] = expat > 0 ? analysis / expat : 0;
    state.counters["analysis/save"] = save > 0 ? analysis / save : 0;
    state.counters["analysis_MB/s"] = analysis > 0 ? mb * n / analysis : 0;
    state.counters["expat_MB/s"] = expat > 0 ? mb * n / expat : 0;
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
BENCHMARK(BM_AnalysisVersusExpat)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->MinWarmUpTime(1.0)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberTextDoubles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
