#pragma once
// Small helpers shared by the window tests.

#include "core/session.h"
#include "ui/detail_panel.h"
#include "ui/entry_tab.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/report_pane.h"
#include "ui/search_bar.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace tolvex::test {

// Two components: Laser (id 12, X 0.75, Y 1.0) and Rack (id 13, X 2.25, no Y).
// A settings file path in a folder of this test process that no other
// process shares, so that a window under test never reads or writes the
// settings file beside the test program.
inline QString private_settings_path()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("settings.json"));
}

// The parts of the main window that tests look at, found by their object
// names: the window's own members stay its own.
template <class Widget> Widget* named(const QObject& window, const char* name)
{
    auto* found = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
inline EntryTab& entry_tab(const QObject& window, EntryKind kind)
{
    return *named<EntryTab>(window, kind == EntryKind::Hull ? "hullTab" : "compTab");
}
inline EntryTab& hull_tab(const QObject& window) { return entry_tab(window, EntryKind::Hull); }
inline EntryTab& comp_tab(const QObject& window) { return entry_tab(window, EntryKind::Comp); }
inline QTabWidget* notebook(const QObject& window) { return named<QTabWidget>(window, "notebook"); }
inline QLabel* status_line(const QObject& window) { return named<QLabel>(window, "statusLine"); }
inline QPushButton* unread_line(const QObject& window) { return named<QPushButton>(window, "unreadLine"); }
// "srcField", "dstField", "hullCustomField", "compCustomField".
inline QLineEdit* text_field(const QObject& window, const char* name) { return named<QLineEdit>(window, name); }
// The overview panes: ship hulls, components.
inline std::array<ReportPane*, 2> overview_panes(const QObject& window)
{
    return {named<ReportPane>(window, "hullOverview"), named<ReportPane>(window, "compOverview")};
}
// The main area of an entry tab: table and detail panel, below the search bar's place.
inline QWidget* table_area(const EntryTab& tab) { return named<QWidget>(tab, "tableArea"); }

// The parts of a search bar, by their object names: "searchField",
// "bulkValue", "bulkX", "bulkY" (fields), "searchNext", "searchFilter",
// "searchClose", "bulkApply" (buttons).
inline QLineEdit* bar_field(const SearchBar& bar, const char* name) { return named<QLineEdit>(bar, name); }
inline QPushButton* bar_button(const SearchBar& bar, const char* name) { return named<QPushButton>(bar, name); }
// The bar's info text: match count or position.
inline QString bar_info(const SearchBar& bar) { return named<QLabel>(bar, "searchInfo")->text(); }
inline bool bulk_row_shown(const SearchBar& bar) { return named<QWidget>(bar, "bulkRow")->isVisibleTo(&bar); }

// The text of a table cell as shown, by column id ("neu", "x_neu", ...).
inline QString cell(const EntryTableModel* model, int row, const char* column)
{
    return model->cell_text(row, model->column_of(column));
}

// The marks of a row as their names: the status mark, then "search_hit"
// when the row carries it.
inline QStringList row_marks(const EntryTableModel& model, int row)
{
    QStringList marks;
    if (const RowMark status = model.row_mark(row); status != RowMark::None)
        marks << QString::fromLatin1(mark_name(status));
    if (model.search_hit(row))
        marks << QString::fromLatin1(mark_name(RowMark::SearchHit));
    return marks;
}

// The rows of these entries, for EntryTableModel::update_rows.
inline ChangedEntries changed(std::initializer_list<std::size_t> indexes) { return {false, indexes}; }

// Changes entry `i` of a session's list as a test's starting point, through
// the session's one place of change, as a command would: the tables follow.
inline void edit_hull(Session& session, std::size_t i, const std::function<void(HullEntry&)>& edit)
{
    session.change(EntryChange::entries(EntryKind::Hull, {i}), [&](HullList& hulls, ComponentList&) {
        edit(hulls.at(i));
        return true;
    });
}
inline void edit_comp(Session& session, std::size_t i, const std::function<void(ComponentEntry&)>& edit)
{
    session.change(EntryChange::entries(EntryKind::Comp, {i}), [&](HullList&, ComponentList& comps) {
        edit(comps.at(i));
        return true;
    });
}

} // namespace tolvex::test
