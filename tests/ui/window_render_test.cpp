// Renders the main window after an analysis and a preview of the examples
// folder into window.png (overview tab) and window_hulls.png (ship hull tab)
// in the build folder, for looking at the whole layout.

#include "ui/main_window.h"
#include "ui/theme.h"
#include "ui/entry_table_view.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_app.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

TEST(WindowRender, AnalysedExamplesToPng)
{
    prepare_test_app();
    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs* dialogs = fake.get();
    QTemporaryDir cfg;
    TolvexModTool window(std::move(fake), cfg.filePath(QStringLiteral("settings.json")));
    window.set_setting(SettingField::SrcPath, QDir::cleanPath(QStringLiteral(TOLVEX_EXAMPLES)));
    window.set_setting(SettingField::DstPath, QStringLiteral("/tmp/tolvex-out"));
    window.show();
    window._analyse();
    window._preview();
    ASSERT_TRUE(dialogs->calls.isEmpty());
    ASSERT_FALSE(window.session().hull_data().empty());
    QApplication::processEvents();

    const QPixmap shot = window.grab();
    EXPECT_EQ(shot.size(), window.size() * shot.devicePixelRatio());
    const QString path = QStringLiteral(TOLVEX_BUILD_DIR "/window.png");
    EXPECT_TRUE(shot.save(path, "PNG")) << path.toStdString();

    // The ship hull tab as well, with one row selected.
    notebook(window)->setCurrentIndex(1);
    hull_tab(window).table()->select_row(1);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/window_hulls.png"), "PNG"));
    window.close();
}

} // namespace
} // namespace tolvex::test
