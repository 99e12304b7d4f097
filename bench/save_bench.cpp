// Saving many small files, in wall time (the time the user waits, the
// syncs to disk included): against copying the same files with `cp -r`
// followed by `sync`, in one run; a save of ten files; and the save of a
// mod folder of 10,000 files of which 8,200 give entries.

#include "data_generator.h"

#include "core/data/analysis.h"
#include "core/data/file_writer.h"
#include "core/model/scaling.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <utility>

using namespace tolvex;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A generated folder, read and previewed as the window would before Save.
struct Prepared {
    bench::SourceFolder folder;
    AnalysisResult analysis;
    std::size_t files_with_entries = 0;
};

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    return dir;
}

const Prepared& prepared(int files, int empty)
{
    static std::map<std::pair<int, int>, Prepared> cache;
    auto it = cache.find({files, empty});
    if (it == cache.end()) {
        Prepared p;
        p.folder = bench::write_many_files_folder(scratch().path().toStdString(), files, 10, empty);
        p.analysis = read_data_files(*find_data_files(p.folder.path));
        preview_entries(p.analysis.hulls, p.analysis.comps, 1.0 / 6.0, 1.0 / 6.0);
        p.files_with_entries = static_cast<std::size_t>(files);
        it = cache.emplace(std::make_pair(files, empty), std::move(p)).first;
    }
    return it->second;
}

void run(const QString& program, const QStringList& args)
{
    if (QProcess::execute(program, args) != 0)
        throw std::runtime_error(program.toStdString() + " failed");
}

// A fresh target folder: the old one removed and the removal on disk, so
// that no measured step pays for it.
QString fresh(const std::string& path)
{
    const QString folder = QString::fromStdString(path);
    QDir(folder).removeRecursively();
    run(QStringLiteral("sync"), {});
    return folder;
}

bool saved_all(const SaveResult& r, const Prepared& p)
{
    return r.failures.empty() && !r.folder_failed && static_cast<std::size_t>(r.saved) == p.files_with_entries;
}

// Each iteration saves every file, then copies the same source files with
// `cp -r` and runs `sync`; the reported time is the save's, "save/copy" the
// ratio of the two sums. Second argument 0: both into a new folder; 1: both
// over the files that they wrote the last time (made before, not timed).
void BM_SaveVersusCopy(benchmark::State& state)
{
    const Prepared& p = prepared(static_cast<int>(state.range(0)), 0);
    const bool over = state.range(1) != 0;
    const QString source = QString::fromStdString(p.folder.path);
    double save = 0, copy = 0;
    for (auto _ : state) {
        const QString saved = fresh(p.folder.path + "_saved");
        if (over)
            save_files(p.analysis.hulls, p.analysis.comps, saved.toStdString());
        auto start = Clock::now();
        const SaveResult r = save_files(p.analysis.hulls, p.analysis.comps, saved.toStdString());
        const double one = seconds_since(start);
        if (!saved_all(r, p))
            state.SkipWithError("saving failed");
        save += one;
        state.SetIterationTime(one);

        const QString copied = fresh(p.folder.path + "_copied");
        if (over) {
            run(QStringLiteral("cp"), {QStringLiteral("-r"), source, copied});
            run(QStringLiteral("sync"), {});
        }
        start = Clock::now();
        // Into the folder: its files replace those of the last copy.
        run(QStringLiteral("cp"), {QStringLiteral("-r"), over ? source + "/." : source, copied});
        run(QStringLiteral("sync"), {});
        copy += seconds_since(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(p.files_with_entries);
    state.counters["save_s"] = save / n;
    state.counters["cp_sync_s"] = copy / n;
    state.counters["save/copy"] = copy > 0 ? save / copy : 0;
}

// Saving over the files of the last save, as a modder saves again and again.
void BM_SaveAgain(benchmark::State& state)
{
    const Prepared& p = prepared(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string target = fresh(p.folder.path + "_again").toStdString();
    if (!saved_all(save_files(p.analysis.hulls, p.analysis.comps, target), p))
        state.SkipWithError("saving failed");
    for (auto _ : state) {
        const auto start = Clock::now();
        const SaveResult r = save_files(p.analysis.hulls, p.analysis.comps, target);
        state.SetIterationTime(seconds_since(start));
        if (!saved_all(r, p))
            state.SkipWithError("saving failed");
    }
    state.counters["files"] = static_cast<double>(p.files_with_entries);
}

} // namespace

BENCHMARK(BM_SaveVersusCopy)->Args({8000, 0})->Args({8000, 1})->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAgain)->Args({10, 0})->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
// The 10,000-file mod folder: 8,200 files of 10 entries and 1,800 that give none.
BENCHMARK(BM_SaveAgain)->Args({8200, 1800})->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
