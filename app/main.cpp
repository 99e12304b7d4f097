// The program's entry: one main window, run until it is closed.

#include "ui/main_window.h"
#include "ui/theme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tolvex::theme::apply_theme(app);
    tolvex::TolvexModTool window;
    window.show();
    return app.exec();
}
