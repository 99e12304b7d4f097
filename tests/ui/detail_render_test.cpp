// Renders the two entry tabs with a selected row, their detail panels and
// size previews, and the help window, into PNG files in the build folder
// (detail_hulls.png, detail_comps.png, help.png), for looking at them.

#include "ui/main_window.h"
#include "ui/entry_table_view.h"
#include "ui/help_window.h"
#include "ui/size_preview_canvas.h"
#include "ui/theme.h"
#include "tests/ui/fake_dialogs.h"
#include "tests/ui/window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

TEST(DetailRender, EntryTabsAndHelpWindowToPng)
{
    theme::apply_theme(*qApp);
    QApplication::setQuitOnLastWindowClosed(false);
    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs* dialogs = fake.get();
    TolvexModTool window(std::move(fake), private_settings_path());
    window.set_src_path(QDir::cleanPath(QStringLiteral(TOLVEX_EXAMPLES)));
    window.show();
    window._analyse();
    window._preview();
    ASSERT_GE(window.hull_data.size(), 2u);
    ASSERT_GE(window.comp_data.size(), 2u);

    // A ship hull typed down to 1: the after-bar turns into the warning.
    window.nb->setCurrentIndex(1);
    window.hull_tree->select_row(0);
    window.hull_edit_entry->setText(QStringLiteral("1"));
    QApplication::processEvents();
    const QImage canvas = window.hull_canvas->grab().toImage();
    EXPECT_EQ(canvas.pixelColor(10, 10), theme::color(theme::BG_CARD));
    EXPECT_EQ(canvas.pixelColor(57, 50), theme::color(theme::TEXT_DIM));   // before-bar
    EXPECT_EQ(canvas.pixelColor(142, 101), theme::color(theme::WARN));     // 2-pixel after-bar
    EXPECT_EQ(canvas.pixelColor(142, 99), theme::color(theme::BG_CARD));   // nothing above it
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_hulls.png"), "PNG"));

    window.nb->setCurrentIndex(2);
    window.comp_tree->select_row(1);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_comps.png"), "PNG"));

    // The smallest window.
    window.resize(900, 600);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/detail_comps_small.png"), "PNG"));

    auto* help = new HelpWindow(&window);
    help->show();
    QApplication::processEvents();
    EXPECT_TRUE(help->grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/help.png"), "PNG"));
    help->close();
    EXPECT_TRUE(dialogs->calls.isEmpty());
    window.close();
}

} // namespace
} // namespace tolvex::test
