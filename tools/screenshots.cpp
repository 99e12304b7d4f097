// Renders the README's pictures on Qt's offscreen platform:
//   tolvex_screenshots SOURCE_ROOT OUT_DIR
// SOURCE_ROOT is the repository (its examples/ folder is analysed), OUT_DIR
// receives main-window.png (the overview after Analyze and Preview) and
// entry-tab.png (the component tab with a row selected and its detail panel).
// Run by "./dev screenshots", which writes into docs/.

#include "ui/entry_tab.h"
#include "ui/entry_table_view.h"
#include "ui/main_window.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/offscreen_screens.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget& window, const QDir& out, const char* name)
{
    QApplication::processEvents();
    const QString path = out.filePath(QString::fromLatin1(name));
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A screen larger than the window, which opens at its full size.
    tolvex::test::use_offscreen_screens();
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvex_screenshots SOURCE_ROOT OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path()) || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot use %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    tolvex::theme::apply_theme(app);

    // Recorded boxes: any box at all means that something went wrong.
    auto fake = std::make_unique<tolvex::test::FakeDialogs>();
    tolvex::test::FakeDialogs* dialogs = fake.get();
    QTemporaryDir settings;  // never the settings file beside a program
    tolvex::TolvexModTool window(std::move(fake), settings.filePath(QStringLiteral("tolvex_mod_config.json")));
    // Relative to SOURCE_ROOT, as a modder would type them.
    window.set_setting(tolvex::SettingField::SrcPath, QStringLiteral("examples"));
    window.set_setting(tolvex::SettingField::DstPath, QStringLiteral("mods/small-ships"));
    window.show();
    window._analyse();
    window._preview();
    if (!dialogs->calls.isEmpty() || window.session().hull_data().empty() || window.session().comp_data().empty()) {
        std::fprintf(stderr, "the examples folder did not analyse cleanly\n");
        return 1;
    }
    if (!save(window, out, "main-window.png"))
        return 1;

    window.findChild<QTabWidget*>(QStringLiteral("notebook"))->setCurrentIndex(2);
    window.findChild<tolvex::EntryTab*>(QStringLiteral("compTab"))->table()->select_row(1);
    if (!save(window, out, "entry-tab.png"))
        return 1;
    window.close();
    return 0;
}
