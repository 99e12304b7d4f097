// The Help menu: help windows (content, colours, size, scrolling, several at
// once) and the About box.

#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_app.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvex::test {
namespace {

using namespace theme;

// Polishes the label first, so any style the label receives is in its palette before WindowText is
// read.
QColor text_colour(QLabel* label)
{
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

// Same as text_colour, for the Window role, which gives the label's background.
QColor background(QLabel* label)
{
    label->ensurePolished();
    return label->palette().color(QPalette::Window);
}

// Builds the main window over fake dialogs and a private settings path, then shows it, so help
// windows and the About box open from a live window.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepare_test_app();
        auto fake = std::make_unique<FakeDialogs>();
        // The raw pointer is taken before the move, because `fake` is empty afterwards; the window
        // owns the dialogs from then on.
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), private_settings_path());
        window->show();
    }

    // Help windows are children of the main window; only visible ones count, so a closed window
    // awaiting deletion is left out.
    QList<HelpWindow*> open_help_windows()
    {
        QList<HelpWindow*> open;
        for (HelpWindow* h : window->findChildren<HelpWindow*>())
            if (h->isVisible())
                open << h;
        return open;
    }

    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

// Each _show_help call opens another non-modal window, and the main window stays enabled while
// they are open.
TEST_F(HelpTest, EveryCallOpensAnotherWindowAndClosingOneKeepsTheOther)
{
    window->_show_help();
    window->_show_help();
    QList<HelpWindow*> open = open_help_windows();
    ASSERT_EQ(open.size(), 2);
    EXPECT_FALSE(open[0]->isModal());
    EXPECT_TRUE(window->isEnabled());

    // The QPointer turns null once the window is deleted; posted DeferredDelete events are sent so
    // that a deleteLater can run within the test.
    QPointer<HelpWindow> first = open[0];
    first->close_button->click();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());  // deleted when closed
    ASSERT_EQ(open_help_windows().size(), 1);
    EXPECT_EQ(open_help_windows()[0], open[1]);
}

// The help window is fixed at 600 × 620 px, is its own top-level window with the main window as
// parent, and its outer scrollbar drives the scrolling body.
TEST_F(HelpTest, WindowIsFixedInSizeAndScrollsItsBody)
{
    window->_show_help();
    HelpWindow* help = open_help_windows().value(0);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Help"));
    EXPECT_EQ(help->size(), QSize(600, 620));
    EXPECT_EQ(help->minimumSize(), QSize(600, 620));
    EXPECT_EQ(help->maximumSize(), QSize(600, 620));
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->parentWidget(), window.get());

    // The content is taller than the window: the outer scrollbar reaches it.
    QApplication::processEvents();
    EXPECT_GT(help->scrollbar->maximum(), 0);
    help->scrollbar->setValue(help->scrollbar->maximum());
    EXPECT_EQ(help->body->verticalScrollBar()->value(), help->scrollbar->maximum());
    // The "Close" button stands beside the body, not below it.
    EXPECT_GT(help->close_button->x(), help->body->x() + help->body->width() - 1);
    EXPECT_LT(help->close_button->y(), 100);
    help->close();
}

// Headings are gold, except the one with the warning sign, which takes the WARN colour.
TEST_F(HelpTest, ShowsEverySectionAndRowInOrderWithKeyBoxesOnlyForKeys)
{
    window->_show_help();
    HelpWindow* help = open_help_windows().value(0);
    ASSERT_TRUE(help);

    QStringList headings;
    for (QLabel* h : help->findChildren<QLabel*>(QStringLiteral("helpHeading"))) {
        headings << h->text();
        const bool warning = h->text().contains(QStringLiteral("⚠"));
        EXPECT_EQ(text_colour(h), color(warning ? WARN : GOLD)) << h->text().toStdString();
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Search & filter"), QStringLiteral("Navigation"),
                                     QStringLiteral("General"), QStringLiteral("Colors"),
                                     QStringLiteral("⚠ Beam weapons (important!)"), QStringLiteral("Config")}));

    const QList<QLabel*> keys = help->findChildren<QLabel*>(QStringLiteral("helpKey"));
    const QList<QLabel*> texts = help->findChildren<QLabel*>(QStringLiteral("helpText"));
    // 25 key and 25 text labels, in the same order as the rows of help_sections().
    ASSERT_EQ(keys.size(), 25);
    ASSERT_EQ(texts.size(), 25);
    int row = 0;
    for (const HelpSection& section : help_sections()) {
        for (const HelpRow& r : section.rows) {
            EXPECT_EQ(keys[row]->text(), QString::fromUtf8(r.key));
            EXPECT_EQ(texts[row]->text(), QString::fromUtf8(r.description));
            ++row;
        }
    }
    EXPECT_EQ(keys[7]->text(), QStringLiteral("↑ / ↓"));
    // Tab in the Y field applies nothing (the detail panel tests hold the
    // keys to it): the help must not promise that it does.
    EXPECT_EQ(keys[10]->text(), QStringLiteral("Tab"));
    EXPECT_EQ(texts[10]->text(), QStringLiteral("Y field → focus back to the table (Enter applies)"));
    EXPECT_EQ(keys[13]->text(), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(keys[14]->text(), QStringLiteral("Ctrl+Shift+Z"));
    EXPECT_EQ(texts[24]->text(), QStringLiteral("File → Reset config → all entries turn green"));

    // Continuation rows of the beam-weapon section: no key box, and their
    // texts line up with the description column.
    for (int i = 0; i < 25; ++i) {
        const bool continuation = keys[i]->text().isEmpty();
        EXPECT_EQ(continuation, i >= 20 && i <= 22) << i;
        EXPECT_EQ(background(keys[i]), color(continuation ? BG_DARK : BG_CARD)) << i;
        EXPECT_EQ(texts[i]->x(), texts[0]->x()) << i;
        EXPECT_EQ(keys[i]->width(), keys[0]->width()) << i;
        EXPECT_LE(texts[i]->width(), 400) << i;
    }
    help->close();
}

TEST_F(HelpTest, AboutShowsTwoLinesInAnInformationBox)
{
    // The About text goes through the dialogs interface, so the fake records it as one information
    // call.
    window->_show_about();
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs->calls[0].title, QStringLiteral("About"));
    EXPECT_EQ(dialogs->calls[0].text,
              QStringLiteral("Tolvex Mod Tool  v7\nShipHulls & ComponentDefinitions Editor"));
}

} // namespace
} // namespace tolvex::test
