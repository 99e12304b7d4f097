#pragma once
// Small helpers shared by the window tests.

#include "core/session.h"
#include "ui/detail_panel.h"
#include "ui/entry_tab.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/report_pane.h"
#include "ui/search_bar.h"
#include "ui/size_preview_canvas.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The parts of a detail panel, by their object names, in the panel or the
// tab that holds it: the entry's label, the originals and the new-value
// fields (0: a ship hull's value or a component's X; 1: a component's Y),
// "Apply" and the size preview.
inline QLabel* detail_label(const QObject& holder) { return named<QLabel>(holder, "selectedEntry"); }
inline QLabel* detail_original(const QObject& holder, int i)
{
    return named<QLabel>(holder, ("original" + std::to_string(i)).c_str());
}
inline QLineEdit* detail_field(const QObject& holder, int i)
{
    return named<QLineEdit>(holder, ("newValue" + std::to_string(i)).c_str());
}
// All originals or all new-value fields, in order.
template <class Widget> std::vector<Widget*> numbered(const QObject& holder, const char* stem)
{
    std::vector<Widget*> found;
    while (auto* part = holder.findChild<Widget*>(QString::fromLatin1(stem) + QString::number(found.size())))
        found.push_back(part);
    return found;
}
inline std::vector<QLabel*> detail_originals(const QObject& holder)
{
    return numbered<QLabel>(holder, "original");
}
inline std::vector<QLineEdit*> detail_fields(const QObject& holder)
{
    return numbered<QLineEdit>(holder, "newValue");
}
inline QPushButton* detail_apply(const QObject& holder) { return named<QPushButton>(holder, "applyValue"); }
inline SizePreviewCanvas* detail_canvas(const QObject& holder)
{
    return named<SizePreviewCanvas>(holder, "sizePreview");
}

// The conflict dialog's "Keep" and "Recalculate" buttons of each card, in
// card order, and its "Apply selection" button, by their object names.
inline std::vector<std::pair<QRadioButton*, QRadioButton*>> conflict_choices(const QObject& dialog)
{
    std::vector<std::pair<QRadioButton*, QRadioButton*>> choices;
    for (const QWidget* card : dialog.findChildren<QWidget*>(QStringLiteral("conflictCard")))
        choices.emplace_back(named<QRadioButton>(*card, "keepChoice"),
                             named<QRadioButton>(*card, "recalculateChoice"));
    return choices;
}
inline QPushButton* conflict_apply(const QObject& dialog) { return named<QPushButton>(dialog, "applySelection"); }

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
