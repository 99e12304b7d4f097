#pragma once
// A read-only pane for a long report text (the overview panes). It keeps the
// UTF-8 text as it is and an index of line starts, and draws only the lines
// in view, so replacing 100,000 lines costs one pass over the bytes instead
// of building a text document. The user can scroll, select and copy, never
// edit.

#include <QAbstractScrollArea>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

class QTextLayout;

namespace tolvex {

class ReportPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A place in the text: line and column, the column counted in UTF-16
    // code units of the line (as QString counts).
    struct Pos {
        int line = 0;
        int col = 0;
        friend auto operator<=>(const Pos&, const Pos&) = default;
    };

    explicit ReportPane(QWidget* parent = nullptr);

    // Replaces the whole text (UTF-8, lines split at "\n"), drops the
    // selection and scrolls back to the top left.
    void set_text(std::string text);
    QString toPlainText() const;

    // Lines of the text (an empty text is one empty line) and the length of
    // the widest one in characters.
    int line_count() const { return static_cast<int>(starts_.size()); }
    int widest_line() const { return widest_; }
    QString line_text(int line) const;

    // Selection between an anchor and the cursor; empty when they meet.
    bool has_selection() const { return anchor_ != cursor_; }
    QString selected_text() const;
    void select(Pos anchor, Pos cursor);
    void select_all();
    // Puts the selected text on the clipboard; nothing without a selection.
    void copy() const;

    // The text position under a point of the viewport.
    Pos pos_at(const QPoint& viewport_point) const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Byte range of a line in text_, without its line break.
    std::size_t line_begin(int line) const { return starts_[static_cast<std::size_t>(line)]; }
    std::size_t line_end(int line) const;
    // Byte offset of a position: the line start plus the UTF-8 bytes of
    // the first `col` code units.
    std::size_t byte_of(Pos p) const;
    Pos clamped(Pos p) const;
    // One line laid out in the pane's font, without wrapping.
    void lay_out(QTextLayout& layout) const;

    void update_metrics();
    void update_scrollbars();
    // Scrolls so that the line of `p` is in view (while dragging).
    void scroll_to(const QPoint& viewport_point);
    void selection_changed();

    std::string text_;
    std::vector<std::size_t> starts_{0};
    int widest_ = 0;

    Pos anchor_;
    Pos cursor_;
    bool dragging_ = false;

    int line_height_ = 1;
    qreal char_width_ = 1;
};

} // namespace tolvex
