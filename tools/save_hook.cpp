// Loaded into the installed program by the package test (LD_PRELOAD), so
// that a window started without a user saves its settings file: once the
// event loop runs, it chooses File → "Save config" as a user would, prints
// the status line's message and closes the window. The program itself has
// no hook of any kind for this.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

void save_and_close()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(top);
        if (!window || !window->isVisible())
            continue;
        // A failed save would open an error box and wait for a click: the
        // package test's time limit ends that run.
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text().startsWith(QStringLiteral("Save config"))) {
                action->trigger();
                break;
            }
        }
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Config ")))
                std::printf("%s\n", qPrintable(label->text()));
        }
        window->close();
        return;
    }
    std::fputs("save hook: no main window\n", stderr);
    QCoreApplication::exit(1);
}

// Runs when the application object is made; the apply command's has no
// window and is left alone.
void on_start()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QTimer::singleShot(0, save_and_close);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(on_start)
