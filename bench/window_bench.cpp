// Window benchmarks on the offscreen platform: the whole analysis, Preview,
// Recalculate, the table rebuild and the two reports over a generated folder,
// next to reading the folder alone.

#include "data_generator.h"
#include "window_support.h"

#include "core/data/analysis.h"
#include "ui/main_window.h"
#include "core/views/overview_report.h"
#include "core/model/scaling.h"
#include "ui/theme.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>

using namespace tolvex;

namespace {

// Shown windows, one per entry count; closed before the application ends.
std::map<int, std::unique_ptr<TolvexModTool>> windows;

// A shown window that has analysed the folder for `entries`.
TolvexModTool& window_for(int entries)
{
    auto& w = windows[entries];
    if (!w) {
        w = std::make_unique<TolvexModTool>(std::make_unique<bench::SilentDialogs>(),
                                            bench::private_settings_path());
        w->show();
        w->set_setting(SettingField::SrcPath, QString::fromStdString(bench::cached_source_folder(entries).path));
        w->_analyse();
        QApplication::processEvents();
    }
    return *w;
}

std::int64_t entry_count(const TolvexModTool& w)
{
    return static_cast<std::int64_t>(w.session().hull_data().size() + w.session().comp_data().size());
}

void BM_ReadFolderAlone(benchmark::State& state)
{
    const auto& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        AnalysisResult r = read_data_files(*find_data_files(folder.path));
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes);
}

void BM_Analyse(benchmark::State& state)
{
    const auto& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    TolvexModTool& w = window_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w._analyse();
        QApplication::processEvents();  // the repaint belongs to the command
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes);
}

void BM_Preview(benchmark::State& state)
{
    TolvexModTool& w = window_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // So every value is filled again; the tables take in the change outside the timing.
        w.session().change(EntryChange::every_entry(), [](HullList& hulls, ComponentList& comps) {
            reset_entries(hulls, comps);
            return true;
        });
        QApplication::processEvents();
        state.ResumeTiming();
        w._preview();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * entry_count(w));
}

void BM_Recalc(benchmark::State& state)
{
    TolvexModTool& w = window_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w._recalc();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * entry_count(w));
}

void BM_RefreshTrees(benchmark::State& state)
{
    TolvexModTool& w = window_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w._refresh_trees();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * entry_count(w));
}

void BM_ReportHulls(benchmark::State& state)
{
    TolvexModTool& w = window_for(static_cast<int>(state.range(0)));
    w.session().preview(1.0 / 6, 1.0 / 6);  // before/after form
    for (auto _ : state) benchmark::DoNotOptimize(fmt_hulls(w.session().hull_data()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.session().hull_data().size()));
}

void BM_ReportComps(benchmark::State& state)
{
    TolvexModTool& w = window_for(static_cast<int>(state.range(0)));
    w.session().preview(1.0 / 6, 1.0 / 6);
    for (auto _ : state) benchmark::DoNotOptimize(fmt_comps(w.session().comp_data()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.session().comp_data().size()));
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_ReadFolderAlone)->Apply(sizes);
BENCHMARK(BM_Analyse)->Apply(sizes);
BENCHMARK(BM_Preview)->Apply(sizes);
BENCHMARK(BM_Recalc)->Apply(sizes);
BENCHMARK(BM_RefreshTrees)->Apply(sizes);
BENCHMARK(BM_ReportHulls)->Apply(sizes);
BENCHMARK(BM_ReportComps)->Apply(sizes);

int main(int argc, char** argv)
{
    return bench::run_window_benchmarks(argc, argv, [] { windows.clear(); });
}
