// Settings file benchmarks: building and writing the document, reading it
// back, and matching its overrides against freshly read entries.

#include "core/settings/override_matching.h"
#include "core/settings/settings_document.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tolvex;

namespace {

struct Lists {
    HullList hulls;
    ComponentList comps;
};

// `entries` entries, half of them ship hulls, spread over four files of each
// kind, every one with a new value as after a Preview.
Lists make_lists(int entries)
{
    Lists out;
    const int half = entries / 2;
    out.hulls.resize(static_cast<std::size_t>(half));
    out.comps.resize(static_cast<std::size_t>(entries - half));
    // The record of each file, shared by its entries.
    const auto files = [](const std::string& prefix) {
        std::vector<std::shared_ptr<EntryFile>> out;
        for (int k = 0; k < 4; ++k)
            out.push_back(std::make_shared<EntryFile>(prefix + std::to_string(k) + ".xml", std::nullopt));
        return out;
    };
    const auto hull_files = files("ShipHulls_");
    const auto comp_files = files("ComponentDefinitions_");
    for (std::size_t i = 0; i < out.hulls.size(); ++i) {
        HullEntry& e = out.hulls[i];
        e.file = hull_files[i * 4 / out.hulls.size()];
        e.original = static_cast<Whole>(10 + i % 300);
        e.new_value = apply_display(e.original, 1.0 / 6);
    }
    for (std::size_t i = 0; i < out.comps.size(); ++i) {
        ComponentEntry& e = out.comps[i];
        e.file = comp_files[i * 4 / out.comps.size()];
        e.component_id = static_cast<Whole>(1000 + i);
        e.x_orig = 0.25 + static_cast<double>(i % 97) / 16;
        if (i % 5 != 0)
            e.y_orig = 0.5 + static_cast<double>(i % 89) / 8;
        e.x_new = apply_body(*e.x_orig, 1.0 / 6);
        if (e.y_orig)
            e.y_new = apply_body(*e.y_orig, 1.0 / 6);
    }
    return out;
}

void BM_SettingsWrite(benchmark::State& state)
{
    const Lists lists = make_lists(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = settings_json(config_data(Settings{}, lists.hulls, lists.comps));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SettingsRead(benchmark::State& state)
{
    const Lists lists = make_lists(static_cast<int>(state.range(0)));
    const std::string text = settings_json(config_data(Settings{}, lists.hulls, lists.comps));
    for (auto _ : state) {
        ParseResult r = parse_settings(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OverrideMatching(benchmark::State& state)
{
    Lists lists = make_lists(static_cast<int>(state.range(0)));
    const ParseResult read = parse_settings(settings_json(config_data(Settings{}, lists.hulls, lists.comps)));
    if (!read.doc) {
        state.SkipWithError("settings document did not read back");
        return;
    }
    for (auto _ : state) {
        MatchResult r = match_overrides(lists.hulls, lists.comps, *read.doc);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_SettingsWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverrideMatching)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
