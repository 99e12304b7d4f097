// The program's entry: "apply" runs the command line's apply without a
// window; anything else opens the main window, run until it is closed.

#include "app/apply_command.h"
#include "ui/main_window.h"
#include "ui/theme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (tolvex::is_apply_command(argc, argv))
        return tolvex::run_apply_command(argc, argv);

    QApplication app(argc, argv);
    // Names the per-user settings folder ("~/.config/tolvex-mod-tool"),
    // whatever the program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("tolvex-mod-tool"));
    tolvex::theme::apply_theme(app);
    tolvex::TolvexModTool window;
    window.show();
    return app.exec();
}
