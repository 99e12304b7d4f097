// Construction of the main window: menu bar with the application-wide keys,
// header, path box, status line, notebook and the three tabs.

#include "ui/main_window.h"

#include "ui/buttons.h"
#include "ui/caret_field.h"
#include "ui/factor_combo.h"
#include "ui/program_title.h"
#include "ui/folder_drop.h"
#include "ui/report_pane.h"
#include "ui/entry_tab.h"

#include <QAction>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

#include <algorithm>
#include <span>

namespace tolvex {

using namespace theme;

namespace {

// Palette values such as "#rrggbb" are plain ASCII, so a Latin-1 conversion is enough to hand them
// to a style sheet through arg().
QString css_color(const char* c) { return QString::fromLatin1(c); }

// Width of n characters of the font, measured on the digit zero.
int chars_wide(const QFont& f, int n) { return QFontMetrics(f).horizontalAdvance(QLatin1Char('0')) * n; }

// Menu items and tab titles read "&" as a mnemonic mark; these texts show it.
QString no_mnemonic(const QString& text)
{
    // The text is copied first because QString::replace changes the string in place. For example,
    // "Shortcuts & usage" becomes "Shortcuts && usage", which the menu shows with a single "&" and
    // no underlined letter.
    QString t = text;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Creates a label whose font comes from the theme and whose colours come from its own style sheet.
// The `parent` owns the new label.
QLabel* make_label(const QString& text, FontName font_name, const char* fg, const char* bg,
                   QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font(font_name));
    // The QLabel selector keeps these colours on the label alone.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }")
                             .arg(css_color(fg), css_color(bg)));
    return label;
}

// A plain container that keeps `margins` of free space around `child`.
QWidget* with_margins(QWidget* child, const QMargins& margins, QWidget* parent)
{
    // The holder's layout has no spacing, so the only free space around `child` is `margins`.
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    // Reparenting makes the holder own the child. Callers therefore add the holder, not the child,
    // to their own layouts.
    child->setParent(holder);
    layout->addWidget(child);
    return holder;
}

QLineEdit* make_text_field(QWidget* parent)
{
    // The text cursor in TEXT_MAIN, not the toolkit's inverted line.
    auto* field = new CaretField(theme::color(TEXT_MAIN), parent);
    field->setFont(theme::font(FONT_UI));
    // Flat, with a 4-pixel border in the field's own colour.
    field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 4px solid %2; "
                                        "padding: 0px; selection-background-color: %3; "
                                        "selection-color: %4; }")
                             .arg(css_color(TEXT_MAIN), css_color(BG_INPUT), css_color(ACCENT),
                                  css_color(BG_DARK)));
    return field;
}

// A framed box: background BG_PANEL with a 1-pixel frame in BORDER.
QFrame* make_box(const QString& name, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    // QLabel derives from QFrame. A bare "QFrame" selector would therefore also frame every label
    // inside the box. The object-name selector limits the background and border to the box itself.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; }")
                           .arg(name, css_color(BG_PANEL), css_color(BORDER)));
    return box;
}

// The note at the right end of the status line: a flat button that reads
// like the status line, in WARN, and opens the list of unread files.
QPushButton* make_unread_line(QWidget* parent)
{
    auto* line = new QPushButton(parent);
    line->setObjectName(QStringLiteral("unreadLine"));
    line->setFont(theme::font(FONT_SMALL));
    line->setFlat(true);
    line->setCursor(Qt::PointingHandCursor);
    line->setStyleSheet(QStringLiteral("QPushButton#unreadLine { color: %1; background: %2; border: none; "
                                       "padding: 0px; text-align: left; }")
                            .arg(css_color(WARN), css_color(BG_DARK)));
    // The note starts hidden. _analyse sets its text and shows it only when the last analysis left
    // files unread.
    line->hide();
    return line;
}

} // namespace

// Each binding's shortcut is parented to `window`, so it lives exactly as long as that window
// does.
void TolvexModTool::_bind_program_keys(QWidget* window, Qt::ShortcutContext context, bool search_keys)
{
    // The order of the table matters. Ctrl+S must stay first, because without `search_keys` only
    // the first entry is bound.
    const std::pair<const char*, void (TolvexModTool::*)()> keys[] = {
        {"Ctrl+S", &TolvexModTool::_save_config},
        {"Ctrl+F", &TolvexModTool::_open_search},
        {"F3", &TolvexModTool::_search_next},
    };
    // For example, when `search_keys` is false, first(1) gives a one-element span and only Ctrl+S
    // is created. When it is true, all three keys are created.
    for (const auto& [key, op] : std::span(keys).first(search_keys ? 3 : 1)) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key)), window);
        shortcut->setContext(context);
        // The init-capture copies the member-function pointer. The lambda therefore does not refer
        // to the local `keys` array, which is gone once this function returns.
        connect(shortcut, &QShortcut::activated, this, [this, op = op] { (this->*op)(); });
    }
}

void TolvexModTool::_build_menu()
{
    // QMainWindow::menuBar() creates the bar on its first call. The bar's font is set once here
    // for all of its menus.
    QMenuBar* bar = menuBar();
    bar->setFont(theme::font(FONT_UI));

    // The key names in the labels are plain text; the keys themselves are the
    // application-wide shortcuts below (Alt+F4 is the window system's).
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Save config    Ctrl+S"), this, [this] { _save_config(); });
    file->addAction(QStringLiteral("Load config"), this, [this] { _load_config(); });
    file->addAction(QStringLiteral("Reset config"), this, [this] { _reset_config(); });
    file->addSeparator();
    // Exit calls close(), so it goes through the same close handling as Alt+F4 from the window
    // system.
    file->addAction(QStringLiteral("Exit               Alt+F4"), this, [this] { close(); });
    _build_edit_menu(bar);

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    // no_mnemonic keeps the "&" of this item visible instead of turning it into a mnemonic.
    help->addAction(no_mnemonic(QStringLiteral("Shortcuts & usage")), this, [this] { _show_help(); });
    help->addAction(QStringLiteral("About Tolvex Mod Tool"), this, [this] { _show_about(); });

    // Keys that work in every window of the program, whatever has the focus.
    _bind_program_keys(this, Qt::ApplicationShortcut, true);
}

void TolvexModTool::_build_ui()
{
    // Every section below is placed in this widget's single column, in order: header, path box,
    // status row, notebook.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    // Style sheets cascade to child widgets. The object-name selector keeps this background on the
    // central widget instead of putting it on every QWidget inside it.
    central->setStyleSheet(QStringLiteral("QWidget#central { background: %1; }").arg(css_color(BG_DARK)));
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    // The column itself adds no margins or spacing. Each section brings its own through
    // with_margins or its layout's margins.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: title at the left, the three legends at the right end.
    auto* header = new QWidget(central);
    auto* header_row = new QHBoxLayout(header);
    // The left and right margins of 18 match the path box and the notebook, so the title lines up
    // with their edges.
    header_row->setContentsMargins(18, 6, 18, 0);
    header_row->setSpacing(0);
    header_row->addWidget(make_label(program_title(), FONT_TITLE, ACCENT, BG_DARK, header));
    header_row->addStretch(1);
    // The bullet "●" is not Latin-1, which is why these texts are converted with fromUtf8 below.
    const std::pair<const char*, const char*> legends[] = {
        {"● Normal", TEXT_DIM}, {"● Conflict", FG_CONFLICT}, {"● New", FG_NEW}};
    for (const auto& [text, fg] : legends) {
        QLabel* legend = make_label(QString::fromUtf8(text), FONT_SMALL, fg, BG_DARK, header);
        legend->setObjectName(QStringLiteral("legend"));
        header_row->addWidget(legend);
        // The spacing is also added after the last legend, so it sits 12 pixels plus the row's
        // right margin of 18 away from the window edge.
        header_row->addSpacing(12);
    }
    column->addWidget(header);

    // Path box.
    QFrame* path_box = make_box(QStringLiteral("pathBox"), central);
    auto* path_grid = new QGridLayout(path_box);
    path_grid->setContentsMargins(1, 7, 1, 7);
    path_grid->setSpacing(0);
    // Only column 1, the text fields, takes extra width. The captions and "…" buttons keep their
    // own sizes.
    path_grid->setColumnStretch(1, 1);
    // _path_row names the widgets from `name`. Here that gives "srcField" and "srcBrowse", and
    // below "dstField" and "dstBrowse".
    src_entry_ = _path_row(path_box, path_grid, QStringLiteral("Source data:"), 0, "src");
    dst_entry_ = _path_row(path_box, path_grid, QStringLiteral("Target folder:"), 1, "dst");
    column->addWidget(with_margins(path_box, QMargins(18, 6, 18, 6), central));

    // Status line, with the note about unread files at its right end. The
    // row is as high as the taller of the two, so that nothing below it
    // moves when the note comes or goes.
    auto* status_row = new QWidget(central);
    auto* status_layout = new QHBoxLayout(status_row);
    status_layout->setContentsMargins(20, 0, 20, 0);
    status_layout->setSpacing(12);
    status_lbl_ = new QLabel(status_row);
    status_lbl_->setObjectName(QStringLiteral("statusLine"));
    status_lbl_->setFont(theme::font(FONT_SMALL));
    status_lbl_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label must exist before this call, because _status writes its text and colour into
    // status_lbl_.
    _status(QStringLiteral("Enter paths → Analyze"));
    status_layout->addWidget(status_lbl_, 1);
    unread_line_ = make_unread_line(status_row);
    connect(unread_line_, &QPushButton::clicked, this, [this] { _show_unread_files(); });
    status_layout->addWidget(unread_line_, 0, Qt::AlignRight | Qt::AlignVCenter);
    // A hidden widget still reports a size hint, so the note's height counts even before it is
    // shown. For example, a label hint of 16 and a button hint of 22 fix the row at 22.
    status_row->setFixedHeight(std::max(status_lbl_->sizeHint().height(), unread_line_->sizeHint().height()));
    column->addWidget(status_row);

    // Notebook with its three tabs.
    nb_ = new QTabWidget(central);
    nb_->setObjectName(QStringLiteral("notebook"));
    // Stretch 1 gives the notebook all the vertical space the header, path box and status row
    // leave free.
    column->addWidget(with_margins(nb_, QMargins(18, 4, 18, 12), central), 1);
    _build_tab_overview();
    _build_entry_tab(EntryKind::Hull, QStringLiteral("  ShipHulls – individual values  "));
    _build_entry_tab(EntryKind::Comp, QStringLiteral("  ComponentDefs – individual values  "));
}

QLineEdit* TolvexModTool::_path_row(QWidget* box, QGridLayout* grid, const QString& label, int row,
                                    const char* name)
{
    QLabel* caption = make_label(label, FONT_UI, TEXT_DIM, BG_PANEL, box);
    // The minimum width of twelve zero-digit widths gives column 0 a common width for both
    // captions.
    caption->setMinimumWidth(chars_wide(caption->font(), 12));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(with_margins(caption, QMargins(12, 2, 4, 2), box), row, 0, Qt::AlignLeft);

    QLineEdit* field = make_text_field(box);
    field->setObjectName(QLatin1String(name) + QLatin1String("Field"));
    grid->addWidget(with_margins(field, QMargins(4, 2, 4, 2), box), row, 1);
    // A folder dragged from the file manager fills the field like a pick.
    accept_folder_drops(field);

    auto* button = new QPushButton(QStringLiteral("…"), box);
    button->setObjectName(QLatin1String(name) + QLatin1String("Browse"));
    button->setFont(theme::font(FONT_UI));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                         "padding: 2px 8px 2px 8px; }"
                                         "QPushButton:pressed { background: %3; color: %4; }")
                              .arg(css_color(BG_INPUT), css_color(TEXT_MAIN), css_color(ACCENT),
                                   css_color(BG_DARK)));
    // The folder chooser has no title and no start folder. A pick replaces
    // the whole field; a cancel leaves it as it was.
    connect(button, &QPushButton::clicked, this, [this, field] {
        const QString folder = dialogs_->choose_folder(QString());
        // An empty result counts as a cancel, so the field keeps its text.
        if (!folder.isEmpty())
            field->setText(folder);
    });
    // The right margin of 12 mirrors the caption's left margin of 12 in the same row.
    grid->addWidget(with_margins(button, QMargins(2, 2, 12, 2), box), row, 2);
    return field;
}

void TolvexModTool::_factor_row(QWidget* box, QGridLayout* grid, const QString& label, int row,
                                FactorCombo** frac, QLineEdit** custom)
{
    QLabel* name = make_label(label, FONT_UI, TEXT_DIM, BG_PANEL, box);
    // The minimum is 32 zero-digit widths, so both factor labels share one column. The longer
    // label, "Weapons (BodyScaling) – factor:", has 31 characters.
    name->setMinimumWidth(chars_wide(name->font(), 32));
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(with_margins(name, QMargins(14, 2, 4, 2), box), row, 0, Qt::AlignLeft);

    auto* combo = new FactorCombo(box);
    combo->setFont(theme::font(FONT_UI));
    combo->setMinimumContentsLength(14);
    // Together with the line above, the drop-down is sized to 14 characters, whatever the length
    // of its items.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Every row starts at "1/6". The silent settings load at the end of construction may then
    // replace it.
    combo->set_text(QStringLiteral("1/6"));
    grid->addWidget(with_margins(combo, QMargins(4, 2, 4, 2), box), row, 1, Qt::AlignLeft);

    QLabel* word = make_label(QStringLiteral("or:"), FONT_SMALL, TEXT_DIM, BG_PANEL, box);
    grid->addWidget(with_margins(word, QMargins(8, 0, 2, 0), box), row, 2);

    QLineEdit* field = make_text_field(box);
    // The extra 2 * 4 pixels are the 4-pixel border on each side that make_text_field sets. For
    // example, with a zero 7 pixels wide, the field is 70 + 8 = 78 pixels.
    field->setFixedWidth(chars_wide(field->font(), 10) + 2 * 4);
    grid->addWidget(with_margins(field, QMargins(4, 2, 4, 2), box), row, 3);

    QLabel* hint = make_label(QStringLiteral("(e.g. 0.25 or 1/4)"), FONT_SMALL, TEXT_DIM, BG_PANEL, box);
    grid->addWidget(with_margins(hint, QMargins(2, 0, 14, 0), box), row, 4, Qt::AlignLeft);

    *frac = combo;
    *custom = field;
}

void TolvexModTool::_build_tab_overview()
{
    auto* tab = new QWidget(nb_);
    tab->setObjectName(QStringLiteral("overviewTab"));
    tab->setStyleSheet(QStringLiteral("QWidget#overviewTab { background: %1; }").arg(css_color(BG_DARK)));
    auto* stack = new QVBoxLayout(tab);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Factor box: the two factor rows and the button row.
    QFrame* factor_box = make_box(QStringLiteral("factorBox"), tab);
    auto* grid = new QGridLayout(factor_box);
    grid->setContentsMargins(1, 7, 1, 7);
    grid->setSpacing(0);
    // Only column 4, the hint, stretches. This keeps the drop-down, "or:" and the custom field
    // packed at the left.
    grid->setColumnStretch(4, 1);
    _factor_row(factor_box, grid, QStringLiteral("ShipHulls – factor:"), 0, &hull_frac_box_,
                &hull_custom_entry_);
    _factor_row(factor_box, grid, QStringLiteral("Weapons (BodyScaling) – factor:"), 1, &comp_frac_box_,
                &comp_custom_entry_);
    // _factor_row hands back unnamed widgets through its out-parameters, so they are named only
    // here, after both rows exist.
    hull_frac_box_->setObjectName(QStringLiteral("hullFactor"));
    hull_custom_entry_->setObjectName(QStringLiteral("hullCustomField"));
    comp_frac_box_->setObjectName(QStringLiteral("compFactor"));
    comp_custom_entry_->setObjectName(QStringLiteral("compCustomField"));

    auto* buttons = new QWidget(factor_box);
    auto* button_row = new QHBoxLayout(buttons);
    button_row->setContentsMargins(14, 4, 14, 0);
    button_row->setSpacing(0);
    // Neighbouring margins add up: 6 on each side of a button, 8 beside the separator.
    button_row->addWidget(_btn(buttons, QStringLiteral("Analyze"), [this] { _analyse(); }, ACCENT, BG_DARK));
    button_row->addSpacing(6 + 6);
    button_row->addWidget(_btn(buttons, QStringLiteral("Preview"), [this] { _preview(); }, GOLD, BG_DARK));
    button_row->addSpacing(6 + 6);
    button_row->addWidget(_btn(buttons, QStringLiteral("Save"), [this] { _save(); }, ACCENT2, BG_DARK));
    button_row->addSpacing(6 + 6);
    button_row->addWidget(_btn(buttons, QStringLiteral("Save as…"), [this] { _save_as(); }, BG_PANEL, TEXT_HEAD));
    button_row->addSpacing(6 + 8);
    auto* separator = new QFrame(buttons);
    separator->setObjectName(QStringLiteral("buttonSeparator"));
    // A one-pixel-wide frame drawn in BORDER serves as a vertical line between the save buttons
    // and the value buttons.
    separator->setFixedWidth(1);
    separator->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }").arg(css_color(BORDER)));
    button_row->addWidget(separator);
    button_row->addSpacing(8 + 6);
    button_row->addWidget(_btn(buttons, QStringLiteral("Recalculate"), [this] { _recalc(); }, ACCENT, BG_DARK));
    button_row->addSpacing(6 + 6);
    button_row->addWidget(_btn(buttons, QStringLiteral("Reset values"), [this] { _reset_values(); }, BG_PANEL, WARN));
    button_row->addSpacing(6);
    button_row->addStretch(1);
    // The button row spans all five columns of grid row 2, under both factor rows.
    grid->addWidget(buttons, 2, 0, 1, 5);

    // The bottom margin of 6 keeps the factor box apart from the pane headings.
    stack->addWidget(with_margins(factor_box, QMargins(0, 0, 0, 6), tab));

    // Pane grid: headings over the two overview panes, columns of equal width.
    auto* panes = new QWidget(tab);
    auto* pane_grid = new QGridLayout(panes);
    pane_grid->setContentsMargins(0, 0, 0, 0);
    pane_grid->setSpacing(0);
    pane_grid->setColumnStretch(0, 1);
    pane_grid->setColumnStretch(1, 1);
    // Only row 1, the panes, grows vertically; the headings keep their height.
    pane_grid->setRowStretch(1, 1);
    const char* headings[] = {"ShipHulls", "ComponentDefs"};
    for (int col = 0; col < 2; ++col) {
        QLabel* heading = make_label(QString::fromLatin1(headings[col]), FONT_HEAD, TEXT_HEAD, BG_DARK, panes);
        pane_grid->addWidget(with_margins(heading, QMargins(6, 0, 0, 2), panes), 0, col, Qt::AlignLeft);

        // Read-only, no wrapping, both scrollbars always shown.
        auto* pane = new ReportPane(panes);
        pane->setObjectName(col == 0 ? QStringLiteral("hullOverview") : QStringLiteral("compOverview"));
        pane->setFont(theme::font(FONT_MONO));
        pane_grid->addWidget(with_margins(pane, QMargins(6, 0, 0, 0), panes), 1, col);
        // Index 0 holds the ship hull pane and index 1 the component pane, matching the `idx` that
        // _set_ov takes.
        ov_panels_[static_cast<std::size_t>(col)] = pane;
    }
    stack->addWidget(panes, 1);

    // no_mnemonic keeps the "&" in the tab title visible.
    nb_->addTab(tab, no_mnemonic(QStringLiteral("  Overview & bulk changes  ")));
}

void TolvexModTool::_build_entry_tab(EntryKind kind, const QString& title)
{
    // The tab calls back into the window through these commands for Apply and for the search bar's
    // bulk apply.
    EntryTab::Commands commands;
    // `kind` is captured by value, so each tab's Apply goes to its own kind.
    commands.apply = [this, kind] { _apply(kind); };
    commands.apply_to_matches = [this](SearchMode mode, const std::vector<int>& rows, std::optional<Whole> hull_val,
                                       std::optional<double> x_val, std::optional<double> y_val) {
        _mass_apply(mode, rows, hull_val, x_val, y_val);
    };
    // The tab shares session_ with the window and reads its lists. The notebook becomes the tab's
    // parent.
    auto* tab = new EntryTab(kind, session_, *dialogs_, std::move(commands), nb_);
    // Hull tabs go to index 0 and every other kind to index 1, the same order _tab and ov_panels_
    // use.
    tabs_[kind == EntryKind::Hull ? 0 : 1] = tab;
    nb_->addTab(tab, title);
}

} // namespace tolvex
