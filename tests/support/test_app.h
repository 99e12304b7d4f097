#pragma once
// The widget tests' application: the program's theme, and windows that
// close without ending it. Set once, by the first test that needs it.

#include "ui/theme.h"

#include <QApplication>

namespace tolvex::test {

inline void prepare_test_app()
{
    static bool done = false;
    if (done)
        return;
    theme::apply_theme(*qApp);
    QApplication::setQuitOnLastWindowClosed(false);
    done = true;
}

} // namespace tolvex::test
