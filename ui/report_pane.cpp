#include "ui/report_pane.h"

#include "ui/theme.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeySequence>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tolvex {

namespace {

// Inner margin around the text, as a text document's margin: the text
// starts this far from the left and top edges.
constexpr int kMargin = 4;
// Horizontal scrollbar step in pixels, as the toolkit's own text panes.
constexpr int kHorizontalStep = 20;

// Length of a UTF-8 sequence from its lead byte (a stray continuation byte
// counts as one).
std::size_t utf8_len(unsigned char b)
{
    return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// UTF-16 code units of n bytes of UTF-8: one per lead byte, two for a
// four-byte sequence. Written as one loop without branches so that the
// compiler can vectorise it.
int utf16_units(const unsigned char* p, std::size_t n)
{
    int units = 0;
    for (std::size_t i = 0; i < n; ++i)
        units += static_cast<int>((p[i] & 0xC0) != 0x80) + static_cast<int>(p[i] >= 0xF0);
    return units;
}

bool is_word_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

ReportPane::ReportPane(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // paintEvent fills the whole viewport.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    horizontalScrollBar()->setSingleStep(kHorizontalStep);
    update_metrics();
    update_scrollbars();
}

void ReportPane::set_text(std::string text)
{
    // The line starts first: when memory runs out for them, the pane
    // shows its old text whole.
    decltype(starts_) starts{0};
    int widest = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t begin = 0;
    for (;;) {
        const void* nl = std::memchr(data + begin, '\n', size - begin);
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - data) : size;
        widest = std::max(widest, utf16_units(data + begin, end - begin));
        if (!nl)
            break;
        begin = end + 1;
        starts.push_back(begin);
    }
    text_ = std::move(text);
    starts_.swap(starts);
    widest_ = widest;

    anchor_ = cursor_ = Pos{};
    dragging_ = false;
    update_scrollbars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString ReportPane::toPlainText() const
{
    return QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size()));
}

std::size_t ReportPane::line_end(int line) const
{
    const auto next = static_cast<std::size_t>(line) + 1;
    return next < starts_.size() ? starts_[next] - 1 : text_.size();
}

QString ReportPane::line_text(int line) const
{
    const std::size_t begin = line_begin(line);
    return QString::fromUtf8(text_.data() + begin, static_cast<qsizetype>(line_end(line) - begin));
}

std::size_t ReportPane::byte_of(Pos p) const
{
    const std::size_t end = line_end(p.line);
    std::size_t i = line_begin(p.line);
    for (int units = 0; i < end && units < p.col;) {
        const std::size_t len = utf8_len(static_cast<unsigned char>(text_[i]));
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return std::min(i, end);
}

ReportPane::Pos ReportPane::clamped(Pos p) const
{
    p.line = std::clamp(p.line, 0, line_count() - 1);
    const std::size_t begin = line_begin(p.line);
    const int units =
        utf16_units(reinterpret_cast<const unsigned char*>(text_.data()) + begin, line_end(p.line) - begin);
    p.col = std::clamp(p.col, 0, units);
    return p;
}

QString ReportPane::selected_text() const
{
    if (!has_selection())
        return {};
    const auto [from, to] = std::minmax(anchor_, cursor_);
    const std::size_t a = byte_of(from);
    return QString::fromUtf8(text_.data() + a, static_cast<qsizetype>(byte_of(to) - a));
}

void ReportPane::select(Pos anchor, Pos cursor)
{
    anchor_ = clamped(anchor);
    cursor_ = clamped(cursor);
    selection_changed();
}

void ReportPane::select_all()
{
    select(Pos{}, Pos{line_count() - 1, std::numeric_limits<int>::max()});
}

void ReportPane::copy() const
{
    if (has_selection())
        QGuiApplication::clipboard()->setText(selected_text());
}

void ReportPane::lay_out(QTextLayout& layout) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);  // no wrapping: the whole line on one text line
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

ReportPane::Pos ReportPane::pos_at(const QPoint& point) const
{
    const int row = static_cast<int>(std::floor(double(point.y() - kMargin) / line_height_));
    const int line = verticalScrollBar()->value() + row;
    if (line < 0)
        return Pos{};
    if (line >= line_count())
        return clamped(Pos{line_count() - 1, std::numeric_limits<int>::max()});
    QTextLayout layout(line_text(line), font(), viewport());
    lay_out(layout);
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    return Pos{line, layout.lineAt(0).xToCursor(x)};
}

void ReportPane::update_metrics()
{
    const QFontMetricsF fm(font(), viewport());
    line_height_ = std::max(1, qCeil(fm.height()));
    char_width_ = fm.horizontalAdvance(QLatin1Char('0'));
}

void ReportPane::update_scrollbars()
{
    // Vertical: in lines, so that the last line can come to the bottom.
    const int page = std::max(1, (viewport()->height() - kMargin) / line_height_);
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(page);
    v->setSingleStep(1);
    v->setRange(0, std::max(0, line_count() - page));

    // Horizontal: in pixels, over the widest line and both margins. The
    // width assumes one character cell per character (a monospaced font).
    const int content = qCeil(widest_ * char_width_) + 2 * kMargin;
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, content - viewport()->width()));
}

void ReportPane::selection_changed() { viewport()->update(); }

bool ReportPane::event(QEvent* e)
{
    // Claim only the keys this pane acts on; every other shortcut of the
    // window (save, search) keeps working while the pane has the focus.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void ReportPane::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    painter.fillRect(e->rect(), theme::color(theme::BG_CARD));
    painter.setPen(theme::color(theme::TEXT_MAIN));

    QTextCharFormat selected;
    selected.setBackground(theme::color(theme::ACCENT));
    selected.setForeground(theme::color(theme::BG_DARK));
    const auto [from, to] = std::minmax(anchor_, cursor_);

    const int x = kMargin - horizontalScrollBar()->value();
    const int height = viewport()->height();
    for (int line = verticalScrollBar()->value(), y = kMargin; line < line_count() && y < height;
         ++line, y += line_height_) {
        if (y > e->rect().bottom())
            break;
        if (y + line_height_ <= e->rect().top())
            continue;
        QTextLayout layout(line_text(line), font(), viewport());
        lay_out(layout);
        QList<QTextLayout::FormatRange> ranges;
        if (has_selection() && line >= from.line && line <= to.line) {
            const int a = line == from.line ? from.col : 0;
            const int b = line == to.line ? to.col : static_cast<int>(layout.text().size());
            if (b > a)
                ranges.append({a, b - a, selected});
            // A selected line break shows as one selected cell after the text.
            if (line < to.line)
                painter.fillRect(QRectF(x + layout.lineAt(0).naturalTextWidth(), y, char_width_, line_height_),
                                 theme::color(theme::ACCENT));
        }
        layout.draw(&painter, QPointF(x, y), ranges);
    }
}

void ReportPane::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    update_scrollbars();
}

void ReportPane::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        update_metrics();
        update_scrollbars();
        viewport()->update();
    }
}

void ReportPane::keyPressEvent(QKeyEvent* e)
{
    // Read-only: no key changes the text. Keys the pane does not use (typed
    // characters among them) go on to the parent.
    if (e == QKeySequence::Copy) {
        copy();
    } else if (e == QKeySequence::SelectAll) {
        select_all();
    } else if (e->key() == Qt::Key_Home) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (e->key() == Qt::Key_End) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        // Page and arrow keys scroll, the rest is ignored.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

void ReportPane::scroll_to(const QPoint& point)
{
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (point.x() < 0)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.x() >= viewport()->width())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void ReportPane::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    const Pos p = pos_at(e->position().toPoint());
    // Shift+click moves the end of the selection, a plain click starts anew.
    if (!(e->modifiers() & Qt::ShiftModifier))
        anchor_ = p;
    cursor_ = p;
    dragging_ = true;
    selection_changed();
    e->accept();
}

void ReportPane::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(e);
        return;
    }
    const QPoint point = e->position().toPoint();
    scroll_to(point);
    cursor_ = pos_at(point);
    selection_changed();
    e->accept();
}

void ReportPane::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    dragging_ = false;
    // The system's selection buffer (middle-click paste) where there is one.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (has_selection() && clipboard->supportsSelection())
        clipboard->setText(selected_text(), QClipboard::Selection);
    e->accept();
}

void ReportPane::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    // The word (letters, digits, "_") at the point, when there is one.
    const Pos p = pos_at(e->position().toPoint());
    const QString text = line_text(p.line);
    int begin = p.col;
    int end = p.col;
    while (begin > 0 && is_word_char(text[begin - 1]))
        --begin;
    while (end < text.size() && is_word_char(text[end]))
        ++end;
    anchor_ = Pos{p.line, begin};
    cursor_ = Pos{p.line, end};
    dragging_ = false;
    selection_changed();
    e->accept();
}

void ReportPane::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace tolvex
