// The threads of the analysis: a stop asked while files are being read
// starts no further file, and the files read at once stay within their
// bound whatever the number of cores.

#include "core/data/analysis.h"
#include "tests/support/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace tolvex;
using namespace std::chrono_literals;

namespace {

// `count` ship hull files of the same size.
DataFiles equal_files(const QTemporaryDir& dir, int count)
{
    QByteArray hulls = "<HullList>";
    for (int k = 0; k < 50; ++k)
        hulls += "<ShipHull><Name>S" + QByteArray::number(k) + "</Name><DisplaySize>7</DisplaySize></ShipHull>";
    hulls += "</HullList>";
    for (int i = 0; i < count; ++i)
        test::write_file(dir.filePath(QStringLiteral("ShipHulls_%1.xml").arg(i, 3, 10, QLatin1Char('0'))), hulls);
    return find_data_files(dir.path().toStdString()).value_or(DataFiles{});
}

// What the reading's watcher saw, guarded by `mutex`.
struct Reads {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int reading = 0;
    int most_at_once = 0;
    bool stopped = false;
};

} // namespace

// The progress callback throws on the first file (the user pressed Cancel)
// while the reading threads are held in the first file each took: none of
// them starts another one, and the exception comes out. On one core the
// first file is not even started.
TEST(ParallelReading, AStopOnTheFirstFileStartsNoFurtherFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DataFiles files = equal_files(dir, 60);
    ASSERT_EQ(files.hull_files.size(), 60u);
    for (const unsigned cores : {1u, 2u, 8u}) {
        SCOPED_TRACE(cores);
        Reads reads;
        ReadingProbe probe;
        probe.cores = cores;
        probe.watch = [&](std::size_t, bool started) {
            if (!started)
                return;
            std::unique_lock lock(reads.mutex);
            ++reads.started;
            reads.changed.wait_for(lock, 10s, [&] { return reads.stopped; });
            // The stop reaches the threads once the exception has left the
            // callback: a moment later.
            lock.unlock();
            std::this_thread::sleep_for(200ms);
        };
        const auto stop = [&](std::size_t, std::size_t, const std::string&) {
            const std::lock_guard lock(reads.mutex);
            reads.stopped = true;
            reads.changed.notify_all();
            throw std::runtime_error("stopped");
        };
        EXPECT_THROW(read_data_files(files, stop, probe), std::runtime_error);
        // Each thread may have taken one file before the stop.
        EXPECT_LE(reads.started, cores == 1 ? 0 : static_cast<int>(cores));
    }
}

// Eight files of the same size: each holds its whole text while it is
// read, and no more than two are read at once, on any number of cores
// (two always are). Each read waits until a second one runs (or the last
// file is started) and then a little longer, so that a third one would be
// seen.
TEST(ParallelReading, NoMoreThanTwoOfEightEqualFilesAreReadAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DataFiles files = equal_files(dir, 8);
    ASSERT_EQ(files.hull_files.size(), 8u);
    for (const unsigned cores : {2u, 8u, 64u}) {
        SCOPED_TRACE(cores);
        Reads reads;
        ReadingProbe probe;
        probe.cores = cores;
        probe.watch = [&](std::size_t, bool started) {
            std::unique_lock lock(reads.mutex);
            if (!started) {
                --reads.reading;
                return;
            }
            ++reads.reading;
            reads.most_at_once = std::max(reads.most_at_once, reads.reading);
            reads.changed.notify_all();
            ++reads.started;
            reads.changed.wait_for(lock, 5s, [&] { return reads.reading >= 2 || reads.started == 8; });
            lock.unlock();
            std::this_thread::sleep_for(20ms);
        };
        const AnalysisResult result = read_data_files(files, {}, probe);
        EXPECT_EQ(result.hulls.size(), 8u * 50u);
        EXPECT_EQ(reads.most_at_once, 2);
    }
}
