// Search bar benchmarks on the offscreen platform, over entry tables of
// 100,000 rows read from a generated folder: one keystroke's search (with the
// folded cell texts already known, and the first one after a rebuild),
// switching the filter on, and switching it off. Each step includes the
// repaint that follows it. BM_SearchIndexFirstTerm times the core part of
// the first keystroke alone: every row's folded cells read once, and the
// term matched against them.

#include "data_generator.h"
#include "window_support.h"

#include "core/views/search_match.h"
#include "core/views/table_cells.h"
#include "ui/entry_tab.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/main_window.h"
#include "ui/search_bar.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace tolvex;

namespace {

constexpr int ROWS = 100'000;  // per table: the folder holds twice as many entries

std::unique_ptr<TolvexModTool> window;

TolvexModTool& analysed_window()
{
    if (!window) {
        window = std::make_unique<TolvexModTool>(std::make_unique<bench::SilentDialogs>(),
                                            bench::private_settings_path());
        window->show();
        window->set_setting(SettingField::SrcPath, QString::fromStdString(bench::cached_source_folder(2 * ROWS).path));
        window->_analyse();
        if (window->session().hull_data().size() != ROWS || window->session().comp_data().size() != ROWS)
            throw std::runtime_error("unexpected entry counts");
        QApplication::processEvents();
    }
    return *window;
}

// The bar's search field and filter button, found by their object names.
QLineEdit* search_field(SearchBar& bar) { return bar.findChild<QLineEdit*>(QStringLiteral("searchField")); }
void toggle_filter(SearchBar& bar) { bar.findChild<QPushButton*>(QStringLiteral("searchFilter"))->click(); }

// The bar of tab 1 (ship hulls) or 2 (components), shown, filter off, no term.
SearchBar& open_bar(int tab)
{
    TolvexModTool& w = analysed_window();
    w.findChild<QTabWidget*>(QStringLiteral("notebook"))->setCurrentIndex(tab);
    SearchBar& bar =
        *w.findChild<EntryTab*>(tab == 1 ? QStringLiteral("hullTab") : QStringLiteral("compTab"))->search_bar();
    bar.hide();
    search_field(bar)->clear();
    w._open_search();
    QApplication::processEvents();
    return bar;
}

// A term that matches about one row in ten of the tab.
QString some_term(int tab) { return tab == 1 ? QStringLiteral("warden") : QStringLiteral("beam"); }

// Out of line, so that a profiler can count the typed keystrokes alone
// (callgrind --toggle-collect='*type(tolvex::SearchBar&*').
[[gnu::noinline]] void type(SearchBar& bar, const QString& term)
{
    search_field(bar)->setText(term);
    QApplication::processEvents();
}

// Typing one more letter: "warde" → "warden", and back.
void BM_SearchKeystroke(benchmark::State& state)
{
    const int tab = static_cast<int>(state.range(0));
    SearchBar& bar = open_bar(tab);
    const QString full = some_term(tab);
    const QString shorter = full.left(full.size() - 1);
    type(bar, shorter);
    bool longer = true;
    for (auto _ : state) {
        type(bar, longer ? full : shorter);
        longer = !longer;
    }
    state.counters["matches"] = static_cast<double>(bar.hits().size());
    bar.hide();
}

// A term that every row matches ("–" on rows without a new value): every row marked.
void BM_SearchKeystrokeAllRows(benchmark::State& state)
{
    const int tab = static_cast<int>(state.range(0));
    SearchBar& bar = open_bar(tab);
    bool dash = true;
    for (auto _ : state) {
        type(bar, dash ? QStringLiteral("\u2013") : QStringLiteral(" \u2013"));
        dash = !dash;
    }
    state.counters["matches"] = static_cast<double>(bar.hits().size());
    bar.hide();
}

// The first keystroke after a rebuild reads every row's cells once.
void BM_SearchAfterRebuild(benchmark::State& state)
{
    const int tab = static_cast<int>(state.range(0));
    SearchBar& bar = open_bar(tab);
    TolvexModTool& w = analysed_window();
    for (auto _ : state) {
        state.PauseTiming();
        search_field(bar)->clear();
        w._refresh_trees();
        QApplication::processEvents();
        state.ResumeTiming();
        type(bar, some_term(tab));
    }
    bar.hide();
}

void BM_FilterOn(benchmark::State& state)
{
    const int tab = static_cast<int>(state.range(0));
    SearchBar& bar = open_bar(tab);
    type(bar, some_term(tab));
    for (auto _ : state) {
        toggle_filter(bar);
        QApplication::processEvents();
        state.PauseTiming();
        toggle_filter(bar);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    bar.hide();
}

void BM_FilterOff(benchmark::State& state)
{
    const int tab = static_cast<int>(state.range(0));
    SearchBar& bar = open_bar(tab);
    type(bar, some_term(tab));
    for (auto _ : state) {
        state.PauseTiming();
        toggle_filter(bar);
        QApplication::processEvents();
        state.ResumeTiming();
        toggle_filter(bar);
        QApplication::processEvents();
    }
    bar.hide();
}

// A keystroke while the filter is on: all rows back, then the new misses out.
void BM_FilterKeystroke(benchmark::State& state)
{
    const int tab = static_cast<int>(state.range(0));
    SearchBar& bar = open_bar(tab);
    const QString full = some_term(tab);
    const QString shorter = full.left(full.size() - 1);
    type(bar, shorter);
    toggle_filter(bar);
    bool longer = true;
    for (auto _ : state) {
        type(bar, longer ? full : shorter);
        longer = !longer;
    }
    bar.hide();
}

template <typename Entry>
void index_first_term(benchmark::State& state, const std::vector<Entry>& list, const std::string& term)
{
    std::vector<int> rows(list.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    SearchRowWriter writer;
    SearchIndex index([&](std::size_t row, SearchIndex::CellWriter& out) { writer.write(list[row], out); });
    std::size_t matches = 0;
    for (auto _ : state) {
        index.reset(list.size());
        matches = index.split(term, rows).matches.size();
    }
    state.counters["matches"] = static_cast<double>(matches);
}

// The search index of a table after a rebuild: all rows read, one term matched.
void BM_SearchIndexFirstTerm(benchmark::State& state)
{
    const int tab = static_cast<int>(state.range(0));
    const Session& s = analysed_window().session();
    const std::string term = search_term(some_term(tab).toStdString());
    if (tab == 1)
        index_first_term(state, s.hull_data(), term);
    else
        index_first_term(state, s.comp_data(), term);
}

void tabs(benchmark::internal::Benchmark* b)
{
    b->ArgName("tab")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_SearchKeystroke)->Apply(tabs);
BENCHMARK(BM_SearchKeystrokeAllRows)->Apply(tabs);
BENCHMARK(BM_SearchAfterRebuild)->Apply(tabs);
BENCHMARK(BM_SearchIndexFirstTerm)->Apply(tabs);
BENCHMARK(BM_FilterOn)->Apply(tabs);
BENCHMARK(BM_FilterOff)->Apply(tabs);
BENCHMARK(BM_FilterKeystroke)->Apply(tabs);

int main(int argc, char** argv)
{
    return bench::run_window_benchmarks(argc, argv, [] { window.reset(); });
}
