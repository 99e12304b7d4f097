// Drives the main window on the system's own display, as a user would, for
// the Windows build's check under Wine (packaging/windows/test-wine):
//   tolvex_window_check SOURCE TARGET SETTINGS SCREENSHOT
// opens the window, types SOURCE and TARGET into the folder fields, clicks
// Analyze, Preview and Save (answering the save's question yes; its report
// "Done" follows), presses
// Ctrl+S to write SETTINGS, and saves a picture of the window as the
// display shows it to SCREENSHOT. Any other box, or a step that does not
// end as it should, fails the run (status 1).
//   tolvex_window_check --grab-screen SCREENSHOT
// saves a picture of the whole screen (to see another program's window).

#include "ui/main_window.h"
#include "ui/theme.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

bool fail(const char* what)
{
    std::fprintf(stderr, "window check: %s\n", what);
    return false;
}

bool save_picture(const QPixmap& picture, const QString& path)
{
    if (picture.isNull() || !picture.save(path, "PNG"))
        return fail("the picture could not be taken or saved");
    std::printf("picture: %s (%dx%d)\n", qUtf8Printable(path), picture.width(), picture.height());
    return true;
}

QPushButton* button(QWidget& window, const QString& text)
{
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// Types `text` into the line edit that holds `current` (the field's text
// before), replacing it, as a user would.
bool type_into_field(tolvex::TolvexModTool& window, const QString& marker, const QString& text)
{
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
        if (field->text() != marker)
            continue;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        return field->text() == text;
    }
    return false;
}

bool click(tolvex::TolvexModTool& window, const char* text)
{
    QPushButton* b = button(window, QString::fromLatin1(text));
    if (!b)
        return fail(text);
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
    std::printf("clicked %s: %s\n", text, qUtf8Printable(window.status_text()));
    return true;
}

bool drive(tolvex::TolvexModTool& window, tolvex::test::FakeDialogs& dialogs, const QStringList& args)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return fail("the window did not show");
    // Marked first, so that each field is found by what it holds.
    window.set_setting(tolvex::SettingField::SrcPath, QStringLiteral("<source>"));
    window.set_setting(tolvex::SettingField::DstPath, QStringLiteral("<target>"));
    if (!type_into_field(window, QStringLiteral("<source>"), args[1])
        || !type_into_field(window, QStringLiteral("<target>"), args[2]))
        return fail("the folder fields did not take the typed text");
    dialogs.yes_no_answers = {true};  // the save's "write into this folder?"
    if (!click(window, "Analyze") || window.session().hull_data().empty() || window.session().comp_data().empty())
        return fail("the analysis gave no entries");
    if (!click(window, "Preview") || !click(window, "Save"))
        return false;
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    for (const tolvex::test::DialogCall& call : dialogs.calls)
        std::printf("box: %s \"%s\": %s\n", qUtf8Printable(call.kind), qUtf8Printable(call.title), qUtf8Printable(call.text));
    // The save's question, then its report.
    if (dialogs.calls.size() != 2 || dialogs.calls[0].kind != QStringLiteral("question")
        || dialogs.calls[1].title != QStringLiteral("Done"))
        return fail("other boxes than the save's question and report were shown");
    QTest::qWait(500);  // the display catches up before the picture
    return save_picture(window.screen()->grabWindow(window.winId()), args[4]);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // every step shows, also when a later one hangs
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--grab-screen"))
        return save_picture(QApplication::primaryScreen()->grabWindow(0), args[2]) ? 0 : 1;
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: tolvex_window_check SOURCE TARGET SETTINGS SCREENSHOT\n"
                             "       tolvex_window_check --grab-screen SCREENSHOT\n");
        return 2;
    }
    tolvex::theme::apply_theme(app);
    auto fake = std::make_unique<tolvex::test::FakeDialogs>();
    tolvex::test::FakeDialogs& dialogs = *fake;
    tolvex::TolvexModTool window(std::move(fake), args[3]);
    const bool ok = drive(window, dialogs, args);
    window.close();
    return ok ? 0 : 1;
}
