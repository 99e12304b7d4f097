// Progress of Analyze, Save and Save as: every file told in order, and the
// progress dialog with the busy cursor when the work takes long.

#include "ui/main_window.h"
#include "ui/progress_display.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_progress.h"
#include "tests/support/test_app.h"
#include "tests/support/window_test_support.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// One hull per file. SetUp writes it into three hull files beside one components file, so Analyze
// finds 3 hulls in 4 files.
const char* const ONE_HULL = "<ShipHullList><ShipHull><Name>Probe</Name><DisplaySize>36</DisplaySize></ShipHull>"
                             "</ShipHullList>";

// `overrideCursor()` is checked for null first, because no override cursor may be set at all. Only
// a wait cursor on top counts as busy.
bool busy_cursor() { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; }

// What a test saw of the real progress dialog after one step.
struct Seen {
    QString text;  // the step's text
    bool shown = false;
    QString label;
    bool modal = false;
    bool busy = false;
    // Stays false while the dialog does not exist, like `shown`, `label` and `modal`.
    bool buttons = false;  // any button on the dialog
};

// The program's own progress display over a folder whose files each take
// `per_file` to read or write.
class SlowedProgress : public ProgressDisplay {
public:
    SlowedProgress(QWidget* window, std::chrono::milliseconds per_file) : real(window), per_file_(per_file) {}

    void begin(const QString& title) override { real.begin(title); }
    // Forwards the step to the real display first, so the dialog's state already reflects this
    // step when it is recorded. The sleep then comes afterwards, so the first step is seen with no
    // time spent. With 4 files at 150 ms, about 450 ms have passed by the last step.
    void step(std::size_t number, std::size_t total, const QString& text) override
    {
        real.step(number, total, text);
        Seen s;
        s.text = text;
        if (QProgressDialog* d = real.dialog()) {
            s.shown = d->isVisible();
            s.label = d->labelText();
            // Counts as modal only when the dialog is application-modal and is also the widget Qt
            // treats as the active modal one.
            s.modal = d->windowModality() == Qt::ApplicationModal && QApplication::activeModalWidget() == d;
            s.buttons = !d->findChildren<QPushButton*>().isEmpty();
        }
        s.busy = busy_cursor();
        seen.push_back(s);
        QThread::msleep(static_cast<unsigned long>(per_file_.count()));
    }
    void end() override { real.end(); }

    QtProgressDisplay real;
    std::vector<Seen> seen;

private:
    std::chrono::milliseconds per_file_;
};

class ProgressWindowTest : public ::testing::Test {
protected:
    // Three hull files and one components file give the 4 files counted in every "of 4" text.
    // `dialogs` keeps a plain pointer because the window takes ownership of the fake.
    void SetUp() override
    {
        prepare_test_app();
        ASSERT_TRUE(src.isValid());
        ASSERT_TRUE(dst.isValid());
        for (const char* name : {"ShipHulls_A.xml", "ShipHulls_B.xml", "ShipHulls_C.xml"})
            write_file(src.filePath(QString::fromLatin1(name)), ONE_HULL);
        write_file(src.filePath("ComponentDefinitions_W.xml"), TWO_COMPONENTS);
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TolvexModTool>(std::move(fake), private_settings_path());
        window->set_setting(SettingField::SrcPath, src.path());
        window->set_setting(SettingField::DstPath, dst.path());
        window->show();
    }

    QTemporaryDir src;
    QTemporaryDir dst;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TolvexModTool> window;
};

TEST_F(ProgressWindowTest, AnalyzeSaveAndSaveAsTellEveryFileInOrder)
{
    auto owned = std::make_unique<FakeProgress>();
    FakeProgress& progress = *owned;
    // The fake progress is given the fake dialogs, so its events can be checked against the boxes
    // shown around the work.
    progress.dialogs = dialogs;
    window->set_progress_display(std::move(owned));

    window->_analyse();
    EXPECT_EQ(progress.events,
              (QStringList{"begin Analyze [0]", "Reading 1 of 4: ShipHulls_A.xml", "Reading 2 of 4: ShipHulls_B.xml",
                           "Reading 3 of 4: ShipHulls_C.xml", "Reading 4 of 4: ComponentDefinitions_W.xml", "end [0]"}));
    ASSERT_EQ(window->session().hull_data().size(), 3u);

    // The question is answered before the work begins; the result box comes after it ends.
    progress.events.clear();
    dialogs->yes_no_answers = {true};
    window->_save();
    EXPECT_EQ(progress.events,
              (QStringList{"begin Save [1]", "Writing 1 of 4: ShipHulls_A.xml", "Writing 2 of 4: ShipHulls_B.xml",
                           "Writing 3 of 4: ShipHulls_C.xml", "Writing 4 of 4: ComponentDefinitions_W.xml", "end [1]"}));
    // Two calls: the yes/no question before the save, and the Done box after it.
    ASSERT_EQ(dialogs->calls.size(), 2);
    EXPECT_EQ(dialogs->calls[1].title, QStringLiteral("Done"));

    progress.events.clear();
    dialogs->calls.clear();
    QTemporaryDir other;
    // Save as takes its target from this folder answer. Six events are expected: begin, four
    // writes and end.
    dialogs->folder_answers = {other.path()};
    window->_save_as();
    EXPECT_EQ(progress.events.first(), QStringLiteral("begin Save [1]"));
    EXPECT_EQ(progress.events.size(), 6);
    EXPECT_EQ(progress.events.last(), QStringLiteral("end [1]"));

    // Without a yes, or without a folder, no work begins.
    progress.events.clear();
    // The yes answer and the folder answer were both used up above. So Save gets no yes, Save as
    // gets no folder, and neither begins.
    window->_save();
    window->_save_as();
    EXPECT_TRUE(progress.events.isEmpty());
}

TEST_F(ProgressWindowTest, SlowWorkShowsTheModalProgressDialogWithTheBusyCursor)
{
    struct Case {
        const char* command;
        const char* last_text;
    };
    for (const Case c : {Case{"Analyze", "Reading 4 of 4: ComponentDefinitions_W.xml"},
                         Case{"Save", "Writing 4 of 4: ComponentDefinitions_W.xml"}}) {
        SCOPED_TRACE(c.command);
        auto owned = std::make_unique<SlowedProgress>(window.get(), 150ms);
        SlowedProgress& slowed = *owned;
        window->set_progress_display(std::move(owned));
        // Refilled on each pass because Save uses up the yes; Analyze leaves it unused.
        dialogs->yes_no_answers = {true};
        if (QString::fromLatin1(c.command) == QStringLiteral("Analyze"))
            window->_analyse();
        else
            window->_save();

        // One recorded step per file.
        ASSERT_EQ(slowed.seen.size(), 4u);
        EXPECT_FALSE(slowed.seen.front().shown) << "nothing is shown before the work turns out to be long";
        const Seen& last = slowed.seen.back();
        EXPECT_EQ(last.text, QString::fromUtf8(c.last_text));
        EXPECT_TRUE(last.shown);
        for (const Seen& s : slowed.seen) {
            if (!s.shown)
                continue;
            EXPECT_EQ(s.label, s.text);
            EXPECT_TRUE(s.modal);
            EXPECT_TRUE(s.busy);
            EXPECT_FALSE(s.buttons) << "no Cancel";
        }
        // After end() the dialog is gone and the busy cursor is restored, for both commands.
        EXPECT_EQ(slowed.real.dialog(), nullptr);
        EXPECT_FALSE(busy_cursor());
    }
    // The last pass was Save, so the status names the 4 files written to the destination.
    EXPECT_EQ(window->status_text(), QStringLiteral("4 file(s) → %1").arg(dst.path()));
    EXPECT_EQ(window->session().hull_data().size(), 3u);
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returns false so each paint still reaches the window; the filter only counts.
        return false;
    }
};

TEST_F(ProgressWindowTest, TheDialogStaysUntilTheWorkEndsAndQuickWorkShowsNothing)
{
    QApplication::processEvents();
    PaintCounter counter;
    window->installEventFilter(&counter);
    // A one-hour threshold means the dialog is never shown, however many steps come.
    QtProgressDisplay quick(window.get(), 1h);
    quick.begin(QStringLiteral("Analyze"));
    // The window is painted before the work holds up the event loop, so that
    // a question box that has just closed leaves no picture behind.
    EXPECT_GT(counter.paints, 0);
    // Only the paints caused by begin() matter, so counting stops here.
    window->removeEventFilter(&counter);
    // A thousand quick steps still show nothing and set no busy cursor.
    for (std::size_t n = 1; n <= 1000; ++n)
        quick.step(n, 1000, QStringLiteral("Reading"));
    EXPECT_EQ(quick.dialog(), nullptr);
    EXPECT_FALSE(busy_cursor());
    quick.end();

    // A zero threshold shows the dialog at the very first step.
    QtProgressDisplay at_once(window.get(), 0ms);
    at_once.begin(QStringLiteral("Save"));
    at_once.step(1, 2, QStringLiteral("Writing 1 of 2: ShipHulls_A.xml"));
    QProgressDialog* dialog = at_once.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Writing 1 of 2: ShipHulls_A.xml"));
    // Step 1 of 2 gives value 0 and maximum 2, so the value counts the steps finished before this
    // one.
    EXPECT_EQ(dialog->value(), 0);
    EXPECT_EQ(dialog->maximum(), 2);
    // Neither Escape nor a close request stops the work's dialog.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // close() returns false because the dialog refuses the close request.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(busy_cursor());
    QApplication::processEvents();
    // Saves a picture of the shown dialog into the build folder, and expects the write to succeed.
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(TOLVEX_BUILD_DIR "/progress.png"), "PNG"));
    at_once.end();
    EXPECT_EQ(at_once.dialog(), nullptr);
    EXPECT_FALSE(busy_cursor());
}

} // namespace
} // namespace tolvex::test
