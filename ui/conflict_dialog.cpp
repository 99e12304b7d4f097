// The conflict dialog: heading, a scrollable list of equally wide cards and
// the "Apply selection" button.

#include "ui/conflict_dialog.h"

#include "ui/buttons.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include <algorithm>

namespace tolvex {

using namespace theme;

namespace {

// The width in pixels at which card labels start to wrap.
constexpr int WRAP_WIDTH = 600;

QString css(const char* c) { return QString::fromLatin1(c); }

// A label that breaks its lines at WRAP_WIDTH pixels and is no wider than
// its text otherwise.
QLabel* wrapped_label(const QString& text, const QFont& f, const char* fg, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(f);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }").arg(css(fg), css(BG_CARD)));
    label->setWordWrap(true);
    // A short text gets its own width plus 2 pixels, so a 250-pixel text gets 252. A 900-pixel
    // text is held to 600 and wraps. The fixed height, taken for that width, keeps the layout from
    // reflowing the label.
    const int width = std::min(WRAP_WIDTH, QFontMetrics(f).horizontalAdvance(text) + 2);
    label->setFixedWidth(width);
    label->setFixedHeight(label->heightForWidth(width));
    return label;
}

// A choice on the card: the button shows BG_CARD, its indicator BG_INPUT.
// The style sheet's background would fill the indicator as well, so the
// indicator's colour is given when the button is drawn.
class ChoiceButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The indicator is drawn from the palette's Base colour, so setting it here gives the
        // indicator BG_INPUT while the style sheet keeps BG_CARD behind the text.
        option.palette.setColor(QPalette::Base, color(BG_INPUT));
        painter.drawControl(QStyle::CE_RadioButton, option);
    }
};

QRadioButton* choice_button(const QString& text, QWidget* parent)
{
    auto* button = new ChoiceButton(text, parent);
    button->setFont(theme::font(FONT_SMALL));
    button->setStyleSheet(QStringLiteral("QRadioButton { color: %1; background: %2; }").arg(css(TEXT_MAIN), css(BG_CARD)));
    return button;
}

} // namespace

// Cards are made in the order of `records_`, and each card appends its button pair, so the choice
// at index i always belongs to the record at index i. The dialog blocks the whole application
// while it is open.
ConflictDialog::ConflictDialog(std::vector<ConflictRecord> records, ApplyChoices apply, QWidget* parent)
    : QDialog(parent), records_(std::move(records)), apply_(std::move(apply))
{
    setWindowTitle(QStringLiteral("Konflikte"));
    setObjectName(QStringLiteral("conflictDialog"));
    setStyleSheet(QStringLiteral("QDialog#conflictDialog { background: %1; }").arg(css(BG_DARK)));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);
    resize(700, 480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The heading's text depends only on the number of records.
    auto* heading = new QLabel(QString::fromStdString(conflict_heading(records_.size())), this);
    heading->setFont(theme::font(FONT_HEAD));
    heading->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; }").arg(css(WARN), css(BG_DARK)));
    heading->setContentsMargins(16, 14, 16, 4);
    column->addWidget(heading);

    // The cards' list keeps the width of its widest card; it scrolls, and
    // does not stretch with the window.
    auto* list = new QScrollArea(this);
    list->setObjectName(QStringLiteral("conflictList"));
    list->setFrameShape(QFrame::NoFrame);
    // Together with the fixed-size constraint on the card column, this keeps the cards at their
    // natural size: a wide or long list scrolls instead of being stretched or squeezed.
    list->setWidgetResizable(false);
    list->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    list->setStyleSheet(QStringLiteral("QScrollArea#conflictList, QWidget#conflictCards { background: %1; }")
                            .arg(css(BG_DARK)));
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("conflictCards"));
    auto* card_column = new QVBoxLayout(cards);
    card_column->setContentsMargins(2, 4, 2, 4);
    card_column->setSpacing(4 + 4);
    card_column->setSizeConstraint(QLayout::SetFixedSize);
    for (const ConflictRecord& record : records_)
        card_column->addWidget(make_card(record, cards));
    // This comes after every card is made, so the number of button pairs is known and
    // apply_choices later fills `picked_` without growing it.
    picked_.reserve(choice_buttons_.size());
    list->setWidget(cards);
    list->viewport()->setStyleSheet(QStringLiteral("background: %1;").arg(css(BG_DARK)));
    auto* list_holder = new QWidget(this);
    auto* list_margins = new QHBoxLayout(list_holder);
    list_margins->setContentsMargins(16, 8, 16, 8);
    list_margins->addWidget(list);
    // A stretch factor of 1 gives the list all the height the dialog gains when it is resized.
    column->addWidget(list_holder, 1);

    QPushButton* apply_button = _btn(
        this, QStringLiteral("Apply selection"), [this] { apply_choices(); }, ACCENT, BG_DARK);
    apply_button->setObjectName(QStringLiteral("applySelection"));
    auto* button_row = new QHBoxLayout;
    button_row->setContentsMargins(0, 10, 0, 10);
    // Stretches on both sides keep the button centred in its row.
    button_row->addStretch(1);
    button_row->addWidget(apply_button);
    button_row->addStretch(1);
    column->addLayout(button_row);
}

QWidget* ConflictDialog::make_card(const ConflictRecord& record, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("conflictCard"));
    card->setStyleSheet(QStringLiteral("QFrame#conflictCard { background: %1; border: 1px solid %2; }")
                            .arg(css(BG_CARD), css(BORDER)));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(10, 8, 10, 8);
    lines->setSpacing(0);

    lines->addWidget(wrapped_label(QString::fromStdString(record.label), theme::font(FONT_TABLE_HEADING), FG_CONFLICT, card));
    lines->addSpacing(2);
    lines->addWidget(wrapped_label(QString::fromStdString(conflict_info_line(record)), theme::font(FONT_SMALL), TEXT_DIM, card));
    lines->addSpacing(4);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    QRadioButton* keep = choice_button(QStringLiteral("Keep"), card);
    QRadioButton* recalc = choice_button(QStringLiteral("Recalculate"), card);
    keep->setObjectName(QStringLiteral("keepChoice"));
    recalc->setObjectName(QStringLiteral("recalculateChoice"));
    // Each card gets its own group, so Keep and Recalculate exclude each other only within one
    // card.
    auto* group = new QButtonGroup(card);
    group->addButton(keep);
    group->addButton(recalc);
    // Keep is the default, so a record left untouched is kept.
    keep->setChecked(true);
    row->addWidget(keep);
    row->addSpacing(16);
    row->addWidget(recalc);
    row->addStretch(1);
    lines->addLayout(row);

    choice_buttons_.emplace_back(keep, recalc);
    return card;
}

namespace {

// The output is cleared first, then gets one choice per button pair in card order. Recalculate is
// chosen only when its button is checked; any other state gives Keep.
void read_choices(const std::vector<std::pair<QRadioButton*, QRadioButton*>>& buttons,
                  std::vector<ConflictChoice>& out)
{
    out.clear();
    for (const auto& [keep, recalc] : buttons)
        out.push_back(recalc->isChecked() ? ConflictChoice::Recalculate : ConflictChoice::Keep);
}

} // namespace

// Returns a new vector on each call and leaves `picked_` untouched.
std::vector<ConflictChoice> ConflictDialog::choices() const
{
    std::vector<ConflictChoice> out;
    out.reserve(choice_buttons_.size());
    read_choices(choice_buttons_, out);
    return out;
}

void ConflictDialog::apply_choices()
{
    // Into the room made with the cards: nothing here allocates, so memory
    // that runs out can only do so in the window's command, which says so.
    read_choices(choice_buttons_, picked_);
    // Records and choices go to the command as two vectors of equal length that match by index.
    // Without a command, the dialog still closes.
    if (apply_)
        apply_(records_, picked_);
    accept();
}

} // namespace tolvex
