// Scale runs beyond the benchmarks, one step per process so that the peak
// memory of each can be measured from outside (for example with
// /usr/bin/time -v):
//
//   tolvex_scale_run generate PARENT ENTRIES [dense|mixed]
//                                              writes PARENT/source_ENTRIES
//                                              (PARENT/dense_ENTRIES, PARENT/mixed_ENTRIES)
//   tolvex_scale_run many PARENT FILES         writes PARENT/many_FILES_0, FILES
//                                              files of one entry each
//   tolvex_scale_run window SRC DST            the window (offscreen): Analyze,
//                                              Preview, its undo and redo, and
//                                              Save of SRC into DST
//
// Each step prints how long it took.

#include "data_generator.h"
#include "window_support.h"

#include "ui/main_window.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace tolvex;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int generate(const std::string& parent, int entries, bench::Shape shape)
{
    const auto start = Clock::now();
    const bench::SourceFolder folder = bench::write_source_folder(parent, entries, shape);
    std::printf("generated %s: %d entries, %lld bytes in %.1f s\n", folder.path.c_str(), entries,
                static_cast<long long>(folder.bytes), seconds_since(start));
    return 0;
}

// Analyze, Preview, the undo of Preview and its redo, and Save in a shown
// window, each step timed with the events it posted. The redo brings back
// Preview's values, so Save writes what Preview alone would have.
int window_run(int argc, char** argv, const QString& src, const QString& dst)
{
    QApplication app(argc, argv);
    theme::apply_theme(app);
    auto window = std::make_unique<TolvexModTool>(std::make_unique<bench::SilentDialogs>(),
                                                  bench::private_settings_path());
    window->show();
    window->set_setting(SettingField::SrcPath, src);
    window->set_setting(SettingField::DstPath, dst);
    QApplication::processEvents();

    auto step = [](const char* name, auto&& run) {
        const auto start = Clock::now();
        run();
        QApplication::processEvents();
        std::printf("%-8s %.2f s\n", name, seconds_since(start));
        std::fflush(stdout);
    };
    step("analyse", [&] { window->_analyse(); });
    std::printf("entries  %zu ship hulls, %zu components\n", window->session().hull_data().size(),
                window->session().comp_data().size());
    step("preview", [&] { window->_preview(); });
    std::printf("step     %.1f MB kept for undo\n", static_cast<double>(window->session().history().bytes()) / 1048576);
    step("undo", [&] { window->_undo(); });
    step("redo", [&] { window->_redo(); });
    step("save", [&] { window->_save(); });
    window.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "many" && argc == 4) {
        const bench::SourceFolder folder = bench::write_many_files_folder(argv[2], std::atoi(argv[3]), 1);
        std::printf("%s: %lld bytes\n", folder.path.c_str(), static_cast<long long>(folder.bytes));
        return 0;
    }
    if (mode == "generate" && argc == 4)
        return generate(argv[2], std::atoi(argv[3]), bench::Shape::Typical);
    for (const bench::Shape shape : {bench::Shape::Dense, bench::Shape::Mixed})
        if (mode == "generate" && argc == 5 && argv[4] == std::string(bench::shape_name(shape)))
            return generate(argv[2], std::atoi(argv[3]), shape);
    if (mode == "window" && argc == 4) return window_run(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr, "usage: tolvex_scale_run generate PARENT ENTRIES [dense|mixed] | many PARENT FILES | window SRC DST\n");
    return 2;
}
