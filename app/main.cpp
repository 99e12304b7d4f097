// The program's entry: "apply" runs the command line's apply without a
// window, "--version" prints the versions of the program and of its
// libraries; anything else opens the main window, run until it is closed.

#include "app/apply_command.h"
#include "core/sys/platform.h"
#include "core/versions.h"
#include "ui/main_window.h"
#include "ui/theme.h"

#include <QApplication>

#include <csignal>
#include <cstring>

#ifndef TOLVEX_VERSION
#define TOLVEX_VERSION "0"
#endif

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A write beyond the file size limit then fails with "File too large"
    // and is reported like any other failed write, instead of ending the
    // program between two files.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (tolvex::is_apply_command(argc, argv))
        return tolvex::run_apply_command(argc, argv);
    // Before any window: it needs no display.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        tolvex::write_text(stdout, tolvex::version_text(TOLVEX_VERSION));
        return 0;
    }

    QApplication app(argc, argv);
    // Names the per-user settings folder ("~/.config/tolvex-mod-tool"),
    // whatever the program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("tolvex-mod-tool"));
    tolvex::theme::apply_theme(app);
    tolvex::TolvexModTool window;
    window.show();
    return app.exec();
}
