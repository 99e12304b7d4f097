// The command line's apply on a generated source folder, against the
// analysis alone (listing and reading the files) in the same run.

#include "data_generator.h"

#include "core/data/analysis.h"
#include "core/batch_apply.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tolvex;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the analysis, then the whole apply (analysis,
// Preview, save of every file); the reported time is the apply's, and
// "apply/analysis" the ratio of the two sums.
void BM_ApplyVersusAnalysis(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    BatchRequest request;
    request.src_path = folder.path;
    request.dst_path = folder.path + "_applied";  // beside the source, removed with it

    double analysis_total = 0;
    double apply_total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            const std::optional<DataFiles> files = find_data_files(folder.path);
            AnalysisResult analysis = read_data_files(*files);
            benchmark::DoNotOptimize(analysis);
        }
        analysis_total += seconds_since(start);

        start = std::chrono::steady_clock::now();
        const BatchResult result = batch_apply(request);
        const double apply = seconds_since(start);
        if (exit_status(result) != 0)
            state.SkipWithError("apply failed");
        apply_total += apply;
        state.SetIterationTime(apply);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes);
    state.counters["analysis_ms"] = 1000 * analysis_total / static_cast<double>(state.iterations());
    state.counters["apply/analysis"] = analysis_total > 0 ? apply_total / analysis_total : 0;
}

} // namespace

BENCHMARK(BM_ApplyVersusAnalysis)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
