/*
 * Builds the non-modal help window from the fixed content of help_sections. build_body turns each
 * section into a heading followed by rows of a fixed-width key cell and a description label, all
 * stacked in one column. The constructor puts a title above that body and wraps the body in a
 * scroll area whose own scrollbars are off. It then adds a Close strip and a separate scrollbar at
 * the right edge, which is handed with the area's vertical bar to couple_scrollbars.
 */
#include "ui/help_window.h"

#include "ui/scrollbar_coupling.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvex {

using namespace theme;

namespace {

// Colour constants are Latin-1 C strings; this turns them into QString arguments for the style
// sheets.
QString css(const char* c) { return QString::fromLatin1(c); }

// Description lines wrap at this width.
constexpr int DESCRIPTION_WRAP = 400;
// Key cells are this many characters of the mono font wide.
constexpr int KEY_CHARS = 14;

// Every label of the window comes from here: plain text, so no help text is read as markup,
// top-left aligned, and styled by one sheet with the given text colour, background and padding.
QLabel* make_label(const QString& text, const QFont& font, const char* fg, const char* bg,
                   const QString& padding, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: none; padding: %3; }")
                         .arg(css(fg), css(bg), padding));
    return l;
}

// The body: every section's heading and rows, one below the other.
QWidget* build_body(QWidget* parent)
{
    auto* content = new QWidget(parent);
    fill_background(content, BG_DARK);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QFont mono = font(FONT_MONO);
    // The key cell holds 14 digit widths plus the 6-pixel padding on both sides. With a '0' 8
    // pixels wide that is 8 × 14 + 12 = 124 pixels. Fixing it gives every key the same width, so
    // the descriptions line up.
    const int key_width = QFontMetrics(mono).horizontalAdvance(QLatin1Char('0')) * KEY_CHARS + 2 * 6;
    for (const HelpSection& section : help_sections()) {
        const QString heading = QString::fromUtf8(section.heading);
        // Headings that hold the warning sign take the warning colour; all others are gold.
        const char* colour = heading.contains(QStringLiteral("⚠")) ? WARN : GOLD;
        QLabel* head = make_label(heading, ui_font(10, true), colour, BG_DARK, QStringLiteral("0px"), content);
        head->setObjectName(QStringLiteral("helpHeading"));
        auto* head_row = new QHBoxLayout;
        head_row->setContentsMargins(20, 10, 20, 2);
        head_row->addWidget(head);
        column->addLayout(head_row);

        for (const HelpRow& row : section.rows) {
            // An empty key is a continuation line: its cell keeps its width, so the text stays
            // aligned, but takes the page background instead of the card colour, so no empty box
            // shows.
            const bool has_key = row.key[0] != '\0';
            QLabel* key = make_label(QString::fromUtf8(row.key), mono, ACCENT, has_key ? BG_CARD : BG_DARK,
                                     QStringLiteral("2px 6px 2px 6px"), content);
            key->setObjectName(QStringLiteral("helpKey"));
            key->setFixedWidth(key_width);
            key->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            QLabel* text = make_label(QString::fromUtf8(row.description), font(FONT_SMALL), TEXT_MAIN, BG_DARK,
                                      QStringLiteral("0px"), content);
            text->setObjectName(QStringLiteral("helpText"));
            // As wide as its text, up to the wrap width; longer texts wrap there.
            const int natural = QFontMetrics(text->font()).horizontalAdvance(text->text()) + 2;
            // With the 400-pixel wrap, text 350 pixels wide gives natural 352, so there is no wrap
            // and the width is 352; text 520 wide gives 522, which wraps at width 400.
            text->setWordWrap(natural > DESCRIPTION_WRAP);
            text->setFixedWidth(std::min(natural, DESCRIPTION_WRAP));
            auto* line = new QHBoxLayout;
            line->setContentsMargins(20, 1, 20, 1);
            line->setSpacing(0);
            // Top alignment keeps the key beside the first line when the description wraps over
            // several lines.
            line->addWidget(key, 0, Qt::AlignTop);
            line->addSpacing(8);
            line->addWidget(text, 0, Qt::AlignTop | Qt::AlignLeft);
            line->addSpacing(8);
            line->addStretch(1);
            column->addLayout(line);
        }
    }
    // The last stretch holds the sections at the top when they are shorter than the view.
    column->addStretch(1);
    return content;
}

} // namespace

const std::vector<HelpSection>& help_sections()
{
    // Built once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<HelpSection> sections = {
        {"Search & filter",
         {{"Ctrl+F", "Open search (in the active tab)"},
          {"F3", "Jump to next match"},
          {"Enter", "Next match (in the search field)"},
          {"Escape", "Close search"},
          {"Tab", "Stays in the search field"},
          {"Filter", "Hides non-matching rows"},
          {"Bulk", "After filtering: apply a value to all visible matches"}}},
        {"Navigation",
         {{"↑ / ↓", "Navigate in the table (table must have focus)"},
          {"Click", "Select entry → X field becomes active"},
          {"Tab", "X field → Y field (without saving)"},
          {"Tab", "Y field → focus back to the table (Enter applies)"},
          {"Enter", "Apply value"}}},
        {"General",
         {{"Ctrl+S", "Save config"},
          {"Ctrl+Z", "Undo the last change of values (in a text field: its typing)"},
          {"Ctrl+Shift+Z", "Redo (Ctrl+Y as well)"},
          {"Alt+F4", "Exit"}}},
        {"Colors",
         {{"● Green", "New – not yet saved in config"},
          {"● Yellow", "Conflict – the original value in the XML has changed"},
          {"● White", "Normal – known, no change"}}},
        {"⚠ Beam weapons (important!)",
         {{"Y = 1", "For all beam weapons the Y value MUST stay at 1!"},
          {"", "Applies at least to: Brennic, Sollath, and all"},
          {"", "other beam weapons. Only scale X!"},
          {"", "Incorrect Y values lead to incorrect rendering in the game."}}},
        {"Config",
         {{"Autoload", "Loaded automatically on startup"},
          {"Reset", "File → Reset config → all entries turn green"}}},
    };
    return sections;
}

// Qt::Window makes it a top-level window while `parent` still owns it; WA_DeleteOnClose deletes it
// once it is closed.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help"));
    setFixedSize(WIDTH, HEIGHT);
    fill_background(this, BG_DARK);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QLabel* title = make_label(QStringLiteral("Shortcuts & usage"), theme::font(FONT_HEAD), ACCENT, BG_DARK,
                               QStringLiteral("0px"), this);
    auto* title_row = new QHBoxLayout;
    title_row->setContentsMargins(20, 16, 20, 8);
    title_row->addWidget(title);
    column->addLayout(title_row);

    // Body at the left, then the strip with "Close", then the scrollbar at
    // the window's right edge.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    body = new QScrollArea(this);
    body->setFrameShape(QFrame::NoFrame);
    // Both built-in bars are off; the vertical position is shown by the separate scrollbar added
    // below.
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, so the labels' fixed widths decide the layout.
    body->setWidgetResizable(true);
    body->setWidget(build_body(body));
    fill_background(body->viewport(), BG_DARK);
    row->addWidget(body, 1);

    close_button = new QPushButton(QStringLiteral("Close"), this);
    close_button->setFont(theme::font(FONT_UI));
    close_button->setFlat(true);
    close_button->setCursor(Qt::PointingHandCursor);
    close_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                               "padding: 5px 14px 5px 14px; }")
                                    .arg(css(ACCENT), css(BG_DARK)));
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    auto* strip = new QVBoxLayout;
    strip->setContentsMargins(0, 12, 0, 12);
    strip->addWidget(close_button);
    strip->addStretch(1);
    row->addLayout(strip);

    // Placed last in the row, at the window's right edge, and tied to the area's hidden vertical
    // bar.
    scrollbar = new QScrollBar(Qt::Vertical, this);
    row->addWidget(scrollbar);
    couple_scrollbars(scrollbar, body->verticalScrollBar());
}

} // namespace tolvex
