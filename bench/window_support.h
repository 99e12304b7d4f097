#pragma once
// Shared by the window benchmarks: dialogs that answer without a person, and
// the main function's run on an application with the program's theme.

#include "ui/dialogs.h"
#include "ui/theme.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>

namespace tolvex::bench {

// Answers every box silently; error and warning boxes are not expected on
// the measured paths and end the run.
class SilentDialogs : public Dialogs {
public:
    void error(const QString&, const QString&) override { throw std::runtime_error("unexpected error box"); }
    void warning(const QString&, const QString&) override { throw std::runtime_error("unexpected warning box"); }
    void information(const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return true; }
    QString choose_folder(const QString&) override { return {}; }
    QString choose_open_file(const QString&, const QList<FileFilter>&, const QString&, const QString&) override
    {
        return {};
    }
};

// A settings file path of this run alone: the measured windows never read a
// settings file left beside the benchmark program.
inline QString private_settings_path()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("settings.json"));
}

// Runs the registered benchmarks; `close_windows` runs before the
// application ends.
inline int run_window_benchmarks(int argc, char** argv, const std::function<void()>& close_windows)
{
    QApplication app(argc, argv);
    theme::apply_theme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close_windows();
    return 0;
}

} // namespace tolvex::bench
