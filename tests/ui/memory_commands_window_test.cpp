// The window's commands over the entries when memory runs out: Preview,
// Recalculate, Reset values, the detail panel's Apply, the bulk apply, undo,
// redo, Load config and the search bar's search and filter, each in a fresh
// process of this test program under a bound on its address space. POSIX
// only.

#include "tests/support/child_process.h"

#ifndef _WIN32  // a bound on the address space: POSIX only

#include "core/model/bulk_apply.h"
#include "core/model/detail_edit.h"
#include "core/model/scaling.h"
#include "core/views/overview_report.h"
#include "core/views/row_tags.h"
#include "ui/entry_tab.h"
#include "ui/entry_table_model.h"
#include "ui/main_window.h"
#include "ui/report_pane.h"
#include "ui/search_bar.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tolvex::test {
namespace {

const char* const TEST_NAME = "MemoryCommandsWindow.ACommandThatMemoryRunsOutForShowsABoxAndKeepsTheWork";

// What the search bar shows: its info text, matches, rows filtered out.
std::string search_of(const SearchBar& bar)
{
    return ", search \"" + bar.findChild<QLabel*>(QStringLiteral("searchInfo"))->text().toStdString() + "\" " +
           std::to_string(bar.hits().size()) + " hits, " + std::to_string(bar.hidden_rows().size()) + " hidden" +
           (bar.filter_active() ? ", filter on" : "");
}

// What the user has in the window: the entries' new values, `manual` flags
// and statuses, the steps to undo and redo, and whether the title says that
// there is unsaved work.
std::string work_of(const TolvexModTool& w)
{
    std::uint64_t values = 0;
    std::size_t manual = 0, normal = 0;
    for (const HullEntry& e : w.session().hull_data()) {
        values = values * 31 + static_cast<std::uint64_t>(e.new_value.value_or(-1));
        manual += e.manual;
        normal += e.status == EntryStatus::Normal;
    }
    return std::to_string(w.session().hull_data().size()) + " hulls, values " + std::to_string(values) + ", " +
           std::to_string(manual) + " manual, " + std::to_string(normal) + " normal, undo \"" +
           w.session().undo_name() + "\", redo \"" + w.session().redo_name() + "\"" +
           (w.isWindowModified() ? ", unsaved" : ", saved") + search_of(*hull_tab(w).search_bar());
}

// Whether the tables' row marks and the overview show the entries as they are.
std::string views_of(const TolvexModTool& w)
{
    const HullList& hulls = w.session().hull_data();
    const EntryTableModel& model = *hull_tab(w).model();
    bool fit = model.rowCount() == static_cast<int>(hulls.size());
    for (std::size_t i = 0; fit && i < hulls.size(); ++i)
        fit = model.row_mark(static_cast<int>(i)) == status_mark(hulls[i].status, i);
    if (!fit)
        return "the table shows other marks";
    if (overview_panes(w)[0]->toPlainText().toStdString() != fmt_hulls(hulls))
        return "the overview shows other values";
    return "the views show the entries";
}

// In the fresh process: "{command}|{KiB}|{source folder}". The window
// analyses the source folder and gets ready for the command (most after a
// Preview); then its address space is bounded to what it holds and that
// many KiB more, and the command runs. Gives the work before, the boxes
// shown, the work after and whether the window shows it.
std::string window_under_bound(const std::string& role)
{
    const std::size_t a = role.find('|'), b = role.find('|', a + 1);
    const std::string command = role.substr(0, a);
    const std::uint64_t more = std::stoull(role.substr(a + 1, b - a - 1)) << 10;
    const QString src = QString::fromStdString(role.substr(b + 1));

    prepare_test_app();
    QTemporaryDir cfg;
    auto fake = std::make_unique<FakeDialogs>();
    FakeDialogs& dialogs = *fake;
    const QString settings = cfg.filePath(QStringLiteral("settings.json"));
    TolvexModTool w(std::move(fake), settings);
    w.show();
    w.set_setting(SettingField::SrcPath, src);
    w._analyse();
    if (command != "preview")
        w._preview();
    SearchBar& bar = *hull_tab(w).search_bar();
    if (command == "recalc") {
        w.set_setting(SettingField::HullCustom, QStringLiteral("0.3"));
    } else if (command == "reset") {
        dialogs.yes_no_answers << true;
    } else if (command == "edit") {
        hull_tab(w).load_entry(0);  // the ship with the long name
        detail_field(hull_tab(w), 0)->setText(QStringLiteral("9"));
    } else if (command == "bulk") {
        w._open_search();
        bar_field(bar, "searchField")->setText(QStringLiteral("60"));
        bar_field(bar, "bulkValue")->setText(QStringLiteral("3"));
    } else if (command == "search" || command == "filter") {
        // The term typed with the filter: not searched yet, so the search
        // reads every row's cells, the long name too, under the bound.
        w._open_search();
        QLineEdit* term = bar_field(bar, "searchField");
        const bool quiet = term->blockSignals(command == "filter");
        term->setText(command == "filter" ? QStringLiteral("60") : QString());
        term->blockSignals(quiet);
    } else if (command == "redo") {
        w._undo();
    } else if (command == "load") {
        w._save_config();
        dialogs.file_answers << settings;
        w.set_setting(SettingField::HullCustom, QStringLiteral("0.3"));
        w._recalc();
    }
    QApplication::processEvents();
    dialogs.calls.clear();
    dialogs.calls.reserve(4);
    std::string out = work_of(w) + "\n";
    out.reserve(out.size() + 4096);

    if (!limit_address_space(more, true))
        return "no bound";
    if (command == "preview")
        w._preview();
    else if (command == "recalc")
        w._recalc();
    else if (command == "reset")
        w._reset_values();
    else if (command == "edit")
        w._apply(EntryKind::Hull);
    else if (command == "bulk")
        bar_button(bar, "bulkApply")->click();
    else if (command == "search")
        bar_field(bar, "searchField")->setText(QStringLiteral("60"));
    else if (command == "filter")
        bar_button(bar, "searchFilter")->click();
    else if (command == "undo")
        w._undo();
    else if (command == "redo")
        w._redo();
    else if (command == "load")
        w._load_config();
    QApplication::processEvents();
    lift_address_space_bound();
    // What the window could not show for want of memory, it shows soon after.
    QTest::qWaitFor([&w] { return views_of(w) == "the views show the entries"; }, 3000);
    for (const DialogCall& call : dialogs.calls) {
        if (call.kind != "question" && call.kind != "open_file")
            out += (call.kind + "|" + call.title + "|" + call.text).toStdString() + "\n";
    }
    return out + work_of(w) + "\n" + views_of(w);
}

// The window holds 31,251 ship hulls with new values, one of them with a
// name of 256 KiB; then memory runs out in one of its commands. It never
// ends the program: an error box says that nothing was changed, and the
// entries, their new values, the steps to undo and the unsaved mark are as
// they were, and so is what the window shows of them. Undo and redo need
// next to no memory of their own: they are done, and memory runs out in
// showing them (the overview's text); the box says so, and the window
// shows them once memory is there again.
TEST(MemoryCommandsWindow, ACommandThatMemoryRunsOutForShowsABoxAndKeepsTheWork)
{
    if (!ADDRESS_SPACE_CAN_BE_BOUND)
        GTEST_SKIP() << "the sanitizers reserve more address space than any bound";
    if (const char* role = child_role())
        end_child(window_under_bound(role));

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
    write_file(tmp.filePath("src/ShipHulls_A.xml"), "<L><ShipHull><Name>" + QByteArray(256 << 10, 'N') +
                                                        "</Name><DisplaySize>36</DisplaySize></ShipHull></L>");
    write_file(tmp.filePath("src/ShipHulls_B.xml"),
               "<L>" + QByteArray("<ShipHull><Name>N</Name><DisplaySize>60</DisplaySize></ShipHull>").repeated(31'250)
                   + "</L>");

    struct Case {
        const char* command;
        std::string box;      // the error box's text
        const char* steps{};  // undo and redo after the command; none: the work as before
    };
    const Case cases[] = {
        {"preview", PREVIEW_OUT_OF_MEMORY},
        {"recalc", RECALC_OUT_OF_MEMORY},
        {"reset", RESET_OUT_OF_MEMORY},
        {"edit", EDIT_OUT_OF_MEMORY},
        {"bulk", BULK_OUT_OF_MEMORY},
        {"search", SEARCH_OUT_OF_MEMORY},
        {"filter", FILTER_OUT_OF_MEMORY},
        {"undo", VIEWS_OUT_OF_MEMORY, "undo \"\", redo \"Preview\""},
        {"redo", VIEWS_OUT_OF_MEMORY, "undo \"Preview\", redo \"\""},
        {"load", std::string("Config could not be loaded:\n") + SETTINGS_OUT_OF_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::optional<std::string> out =
            run_test_alone(TEST_NAME, std::string(c.command) + "|0|" + tmp.filePath("src").toStdString());
        ASSERT_TRUE(out.has_value()) << "the command ended the program";
        const std::string work = out->substr(0, out->find('\n'));
        if (!c.steps) {
            EXPECT_EQ(*out, work + "\nerror|Error|" + c.box + "\n" + work + "\nthe views show the entries");
            continue;
        }
        const std::size_t after = out->find('\n', work.size() + 1) + 1;
        EXPECT_EQ(out->substr(work.size() + 1, after - work.size() - 1), "error|Error|" + c.box + "\n");
        EXPECT_NE(out->find(c.steps, after), std::string::npos) << *out;
        EXPECT_TRUE(out->ends_with("\nthe views show the entries")) << *out;
    }
}

} // namespace
} // namespace tolvex::test

#endif // _WIN32
