#include "ui/entry_tab.h"

#include "core/model/detail_edit.h"
#include "core/views/size_preview.h"
#include "ui/detail_panel.h"
#include "ui/dialogs.h"
#include "ui/entry_table_model.h"
#include "ui/entry_table_view.h"
#include "ui/key_bindings.h"
#include "ui/scrollbar_coupling.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvex {

namespace {

// Delay of the second row-selection call after Up or Down in a table.
constexpr int ARROW_DELAY_MS = 10;

bool consume(const std::function<void()>& op)
{
    op();
    return true;
}

// An empty place with a vertical layout, filled later.
QWidget* make_slot(QWidget* parent)
{
    auto* slot = new QWidget(parent);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

std::unique_ptr<EntryTableModel> make_model(EntryKind kind, const Session& session)
{
    if (kind == EntryKind::Hull)
        return std::make_unique<HullTableModel>(session.hull_data());
    return std::make_unique<CompTableModel>(session.comp_data());
}

} // namespace

EntryTab::EntryTab(EntryKind kind, std::shared_ptr<Session> session, Dialogs& dialogs, Commands commands,
                   QWidget* parent)
    : QWidget(parent), kind_(kind), session_(std::move(session)), model_(make_model(kind, *session_))
{
    setObjectName(kind == EntryKind::Hull ? QStringLiteral("hullTab") : QStringLiteral("compTab"));
    build_frame();
    // Stepping to a match loads its entry into the detail panel, which takes the focus.
    search_bar_ = new SearchBar(search_slot_, dialogs, table_,
                                kind == EntryKind::Hull ? SearchMode::Hull : SearchMode::Comp,
                                [this](int row) { load_entry(row); }, std::move(commands.apply_to_matches));
    search_slot_->layout()->addWidget(search_bar_);
    build_detail(std::move(commands));
}

EntryTab::~EntryTab() = default;

void EntryTab::build_frame()
{
    theme::fill_background(this, theme::BG_DARK);
    auto* tab_layout = new QVBoxLayout(this);
    tab_layout->setContentsMargins(0, 0, 0, 0);
    tab_layout->setSpacing(0);

    // The search bar lands here; hidden until it is opened.
    search_slot_ = make_slot(this);
    search_slot_->hide();
    tab_layout->addWidget(search_slot_);

    main_ = new QWidget(this);
    main_->setObjectName(QStringLiteral("tableArea"));
    theme::fill_background(main_, theme::BG_DARK);
    tab_layout->addWidget(main_, 1);
    auto* main_layout = new QHBoxLayout(main_);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    // Table and its scrollbar: 6 left, none right, 6 above and below.
    auto* table_layout = new QHBoxLayout;
    table_layout->setContentsMargins(6, 6, 0, 6);
    table_layout->setSpacing(0);
    main_layout->addLayout(table_layout, 1);

    table_ = new EntryTableView(main_);
    table_->setModel(model_.get());
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    table_layout->addWidget(table_, 1);

    scrollbar_ = new QScrollBar(Qt::Vertical, main_);
    table_layout->addWidget(scrollbar_);
    couple_scrollbars(scrollbar_, table_->verticalScrollBar());

    // The detail panel lands here, as wide as it needs.
    detail_slot_ = make_slot(main_);
    detail_slot_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    main_layout->addWidget(detail_slot_);
}

void EntryTab::build_detail(Commands commands)
{
    panel_ = new DetailPanel(kind_, commands.apply, detail_slot_);
    detail_slot_->layout()->addWidget(panel_);

    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { on_select(); });
    KeyBindings& table = KeyBindings::of(table_);
    table.bind(Qt::Key_Tab, [this] { return consume([this] { panel_->focus_field(0); }); });
    for (int key : {Qt::Key_Up, Qt::Key_Down}) {
        table.bind(key, [this] {
            QTimer::singleShot(ARROW_DELAY_MS, this, [this] { on_select(); });
            return false;
        });
    }

    // Tab runs table → each field in turn → table; nothing is applied.
    const std::size_t count = panel_->value_fields().size();
    for (std::size_t i = 0; i < count; ++i) {
        QLineEdit* entry = panel_->value_fields()[i];
        KeyBindings& field = KeyBindings::of(entry);
        for (int key : {Qt::Key_Return, Qt::Key_Enter})
            field.bind(key, [apply = commands.apply] { apply(); return false; });
        field.bind(Qt::Key_Tab, [this, next = i + 1, count] {
            return consume([this, next, count] {
                if (next < count)
                    panel_->focus_field(next);
                else
                    table_->setFocus(Qt::TabFocusReason);
            });
        });
        field.bind(Qt::Key_Up, [this] { return step(Direction::Up); });
        field.bind(Qt::Key_Down, [this] { return step(Direction::Down); });
        connect(entry, &QLineEdit::textChanged, this, [this] { preview_update(); });
    }

    draw_empty();
}

void EntryTab::on_select()
{
    const int row = table_->selected_row();
    if (row >= 0)
        load_entry(row);
}

void EntryTab::load_entry(int idx)
{
    std::optional<EntryDetail> detail =
        idx < 0 ? std::nullopt : session_->detail(kind_, static_cast<std::size_t>(idx));
    if (!detail)
        return;
    selected_ = idx;
    show_detail(std::move(*detail));
    panel_->focus_field(0);
}

void EntryTab::reload_entry()
{
    // A field that still showed the old value would store it over the new
    // one at the next Enter.
    if (!selected_)
        return;
    if (std::optional<EntryDetail> detail = session_->detail(kind_, static_cast<std::size_t>(*selected_)))
        show_detail(std::move(*detail));
}

void EntryTab::show_detail(EntryDetail detail)
{
    // Setting the fields redraws the preview from them; then the stored
    // values are drawn, also when no field's text changed (a component's
    // absent new value is drawn as absent, although its field shows the
    // original).
    panel_->show_entry(detail);
    panel_->set_drawing(std::move(detail.drawing));
}

void EntryTab::draw_stored()
{
    if (!selected_)
        return;
    if (std::optional<EntryDetail> detail = session_->detail(kind_, static_cast<std::size_t>(*selected_)))
        panel_->set_drawing(std::move(detail->drawing));
}

void EntryTab::check_entry()
{
    // A remembered index that no longer names the entry the panel shows
    // (none at all, or one with another label) would send the next Apply
    // to the wrong entry.
    if (!selected_)
        return;
    const std::optional<EntryDetail> detail = session_->detail(kind_, static_cast<std::size_t>(*selected_));
    if (!detail || QString::fromStdString(detail->label) != panel_->shown_label()) {
        selected_.reset();
        panel_->clear();
    }
}

void EntryTab::draw_empty() { panel_->set_drawing(preview_empty()); }

void EntryTab::preview_update()
{
    if (!selected_)
        return;
    // A ship hull text that holds no whole number leaves the drawing as it
    // was; a component field that holds no number stands for the stored
    // new value.
    if (auto drawing =
            session_->typed_drawing(kind_, static_cast<std::size_t>(*selected_), panel_->field_texts()))
        panel_->set_drawing(std::move(*drawing));
}

bool EntryTab::step(Direction direction)
{
    table_->setFocus(Qt::OtherFocusReason);
    const std::vector<int> shown = table_->shown_rows();
    const int selected = table_->selected_row();
    if (selected < 0) {
        if (!shown.empty())
            table_->select_row(shown.front());  // the selection change loads it
        return true;
    }
    // Shown rows are in index order. The neighbour is the nearest shown row
    // above or below the selected one; this also holds when the filter hides
    // the selected row itself.
    int target = -1;
    if (direction == Direction::Down) {
        const auto it = std::upper_bound(shown.begin(), shown.end(), selected);
        if (it != shown.end())
            target = *it;
    } else {
        const auto it = std::lower_bound(shown.begin(), shown.end(), selected);
        if (it != shown.begin())
            target = *std::prev(it);
    }
    if (target < 0)
        return true;  // first or last row: selection stays, focus on the table
    table_->select_row(target);
    QTimer::singleShot(ARROW_DELAY_MS, this, [this] { on_select(); });
    return true;
}

void EntryTab::open_search() { search_bar_->open_bar(main_); }

void EntryTab::search_next()
{
    // A hidden bar has no matches, so F3 then does nothing.
    search_bar_->_next();
}

} // namespace tolvex
