#include "ui/detail_panel_parts.h"

#include "ui/caret_field.h"
#include "ui/size_preview_canvas.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvex::detail_parts {

namespace {

QString css(const char* c) { return QString::fromLatin1(c); }

// A vertical scroll area as wide as its content plus the scrollbar, so that
// a scrollbar that appears never narrows the panel's elements.
class PanelScroller : public QScrollArea {
public:
    explicit PanelScroller(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    }

    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
    }
    QSize minimumSizeHint() const override
    {
        return {sizeHint().width(), 0};
    }
};

// A label that wraps at its own fixed width: at the blanks where it can, and
// inside a word that is wider than a whole line (a long file name has no
// blank to break at), so that every character shows. The panel's rows hand
// their labels more width than that (the label is kept at the row's left
// edge); its height is always that of its own width, or a text just over the
// wrap width would get one line too few and lose its last word.
class WrapLabel : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        QTextLayout layout(text(), font());
        const int lines_width = std::min(width, maximumWidth()) - m.left() - m.right();
        return static_cast<int>(std::ceil(lay_out(layout, lines_width))) + m.top() + m.bottom();
    }
    QSize sizeHint() const override { return {maximumWidth(), heightForWidth(maximumWidth())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        QTextLayout layout(text(), font());
        const QRect room = contentsRect();
        lay_out(layout, room.width());
        layout.draw(&painter, room.topLeft());
    }

private:
    // Breaks the text into lines of `width` pixels; gives their height.
    qreal lay_out(QTextLayout& layout, int width) const
    {
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const qreal spacing = QFontMetricsF(font()).lineSpacing();
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += spacing;
        }
        layout.endLayout();
        return y;
    }
};

} // namespace

QVBoxLayout* make_frame(QWidget* outer, QFrame** frame)
{
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(6, 6, 6, 6);
    outer_layout->setSpacing(0);
    auto* box = new QFrame(outer);
    box->setObjectName(QStringLiteral("detailPanel"));
    box->setStyleSheet(QStringLiteral("QFrame#detailPanel { background: %1; border: 1px solid %2; }")
                           .arg(css(theme::BG_PANEL), css(theme::BORDER)));
    outer_layout->addWidget(box);
    auto* box_layout = new QVBoxLayout(box);
    box_layout->setContentsMargins(1, 1, 1, 1);
    box_layout->setSpacing(0);

    // In a window too low for the whole panel, its lower part (the size
    // preview) is reached by scrolling instead of being cut off.
    auto* scroller = new PanelScroller(box);
    box_layout->addWidget(scroller);
    auto* content = new QWidget(scroller);
    content->setObjectName(QStringLiteral("detailContent"));
    content->setStyleSheet(QStringLiteral("QWidget#detailContent { background: %1; }").arg(css(theme::BG_PANEL)));
    auto* column = new QVBoxLayout(content);
    // Inner space 10.
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    scroller->setWidget(content);
    *frame = box;
    return column;
}

QLabel* label(const QString& text, theme::FontName font, const char* fg, QWidget* parent, bool wrap)
{
    QLabel* l = wrap ? new WrapLabel(text, parent) : new QLabel(text, parent);
    l->setFont(theme::font(font));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: none; }")
                         .arg(css(fg), css(theme::BG_PANEL)));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextFormat(Qt::PlainText);
    if (wrap) {
        l->setWordWrap(true);
        // A fixed wrap width: the panel keeps its width whatever entry it shows.
        l->setFixedWidth(WRAP_WIDTH);
    }
    return l;
}

QLineEdit* value_field(const char* fg, QWidget* parent)
{
    // The text cursor takes the text colour.
    auto* field = new CaretField(theme::color(fg), parent);
    field->setFont(theme::font(theme::FONT_HEAD));
    field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 6px solid %2; "
                                        "padding: 0px; selection-background-color: %3; "
                                        "selection-color: %4; }")
                             .arg(css(fg), css(theme::BG_INPUT), css(theme::SEL_BG), css(theme::TEXT_MAIN)));
    const int twelve = QFontMetrics(field->font()).horizontalAdvance(QLatin1Char('0')) * 12;
    field->setFixedWidth(twelve + 2 * 6 + 4);
    return field;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }").arg(css(theme::BORDER)));
    return line;
}

void place(QVBoxLayout* column, QWidget* w, int above, int below, Place where)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, above, 8, below);
    row->setSpacing(0);
    switch (where) {
    case Place::Left:
        row->addWidget(w, 0, Qt::AlignLeft);
        break;
    case Place::Centre:
        row->addWidget(w, 0, Qt::AlignHCenter);
        break;
    case Place::Fill:
        row->addWidget(w, 1);
        break;
    }
    column->addLayout(row);
}

void heading(QVBoxLayout* column, const QString& text, QWidget* frame)
{
    place(column, label(text, theme::FONT_HEAD, theme::ACCENT, frame), 8, 4);
}

void caption(QVBoxLayout* column, const QString& text, QWidget* frame)
{
    place(column, label(text, theme::FONT_SMALL, theme::TEXT_DIM, frame), 0, 0);
}

SizePreviewCanvas* preview_section(QVBoxLayout* column, const QString& title, QWidget* frame)
{
    place(column, separator(frame), 6, 6, Place::Fill);
    place(column, label(title, theme::FONT_SMALL, theme::TEXT_DIM, frame), 4, 2);
    auto* canvas = new SizePreviewCanvas(frame);
    place(column, canvas, 0, 8, Place::Centre);
    column->addStretch(1);
    return canvas;
}

} // namespace tolvex::detail_parts
