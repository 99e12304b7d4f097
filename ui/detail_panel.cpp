/*
 * Builds the detail panel inside the shared frame and fills it from an EntryDetail. The
 * constructor picks one of two builders by entry kind: a ship hull gets one original and one
 * new-value field, and a component gets an original and a field for X and again for Y. Each
 * builder registers its labels and fields through add_original and add_field, so the two vectors
 * hold them in build order and their object names carry that index. show_entry, clear, focus_field
 * and field_texts then reach the widgets only by position, so the N-th text of an EntryDetail
 * lands in the N-th widget.
 */
#include "ui/detail_panel.h"

#include "ui/buttons.h"
#include "ui/detail_panel_parts.h"
#include "ui/size_preview_canvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex {

using namespace theme;
using namespace detail_parts;

namespace {

// Shown in the entry label and in every original before the first entry, after clear, and for any
// original the detail does not supply; shown_label returns it in that state.
const QString DASH = QStringLiteral("–");

} // namespace

DetailPanel::DetailPanel(EntryKind kind, std::function<void()> on_apply, QWidget* parent) : QWidget(parent)
{
    QFrame* frame = nullptr;
    QVBoxLayout* column = make_frame(this, &frame);
    if (kind == EntryKind::Hull)
        build_hull(column, frame, std::move(on_apply));
    else
        build_comp(column, frame, std::move(on_apply));
}

void DetailPanel::build_hull(QVBoxLayout* column, QFrame* frame, std::function<void()> on_apply)
{
    heading(column, QStringLiteral("Selected entry"), frame);
    caption(column, QStringLiteral("File / Ship:"), frame);
    // The entry label is created with wrap on, so a long file or ship name wraps at the fixed wrap
    // width instead of widening the panel.
    sel_lbl_ = label(DASH, FONT_SMALL, TEXT_MAIN, frame, true);
    sel_lbl_->setObjectName(QStringLiteral("selectedEntry"));
    place(column, sel_lbl_, 0, 6);
    caption(column, QStringLiteral("Original:"), frame);
    place(column, add_original(GOLD, frame), 0, 6);
    caption(column, QStringLiteral("New value (min. 1):"), frame);
    place(column, add_field(ACCENT2, frame), 4, 4);
    QPushButton* apply = _btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT2, BG_DARK);
    apply->setObjectName(QStringLiteral("applyValue"));
    place(column, apply, 4, 10);
    canvas_ = preview_section(column, QStringLiteral("Size preview"), frame);
    canvas_->setObjectName(QStringLiteral("sizePreview"));
}

void DetailPanel::build_comp(QVBoxLayout* column, QFrame* frame, std::function<void()> on_apply)
{
    heading(column, QStringLiteral("Selected component"), frame);
    sel_lbl_ = label(DASH, FONT_SMALL, TEXT_MAIN, frame, true);
    sel_lbl_->setObjectName(QStringLiteral("selectedEntry"));
    place(column, sel_lbl_, 0, 8);

    // One coordinate: its original above its new-value field, both in `fg`.
    const auto coordinate = [&](const QString& title, const char* fg) {
        caption(column, title, frame);
        place(column, add_original(fg, frame), 0, 2);
        caption(column, QStringLiteral("New value:"), frame);
        place(column, add_field(fg, frame), 0, 8);
    };
    coordinate(QStringLiteral("X – original:"), ACCENT2);
    coordinate(QStringLiteral("Y – original:"), GOLD);

    QPushButton* apply = _btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT, BG_DARK);
    apply->setObjectName(QStringLiteral("applyValue"));
    place(column, apply, 0, 8);
    caption(column, QStringLiteral("Empty = do not change"), frame);
    canvas_ = preview_section(column, QStringLiteral("Size preview (X / Y)"), frame);
    canvas_->setObjectName(QStringLiteral("sizePreview"));
}

QLabel* DetailPanel::add_original(const char* fg, QWidget* frame)
{
    QLabel* original = label(DASH, FONT_HEAD, fg, frame);
    // The count is read before the push, so the first original is "original0" and a component's Y
    // original is "original1".
    original->setObjectName(QStringLiteral("original%1").arg(originals_.size()));
    originals_.push_back(original);
    return original;
}

QLineEdit* DetailPanel::add_field(const char* fg, QWidget* frame)
{
    QLineEdit* field = value_field(fg, frame);
    field->setObjectName(QStringLiteral("newValue%1").arg(fields_.size()));
    fields_.push_back(field);
    return field;
}

void DetailPanel::show_entry(const EntryDetail& detail)
{
    sel_lbl_->setText(QString::fromStdString(detail.label));
    for (std::size_t i = 0; i < originals_.size(); ++i)
        originals_[i]->setText(i < detail.originals.size() ? QString::fromStdString(detail.originals[i]) : DASH);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(i < detail.fields.size() ? QString::fromStdString(detail.fields[i]) : QString());
}

void DetailPanel::clear()
{
    sel_lbl_->setText(DASH);
    for (QLabel* original : originals_)
        original->setText(DASH);
    for (QLineEdit* field : fields_)
        field->setText(QString());
}

void DetailPanel::focus_field(std::size_t i)
{
    // An index past the last field does nothing; 1 on a ship hull panel, which has one field, is
    // ignored.
    if (i >= fields_.size())
        return;
    fields_[i]->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the first keystroke replace the shown value.
    fields_[i]->selectAll();
}

std::vector<std::string> DetailPanel::field_texts() const
{
    std::vector<std::string> texts;
    texts.reserve(fields_.size());
    for (const QLineEdit* field : fields_)
        texts.push_back(field->text().toStdString());
    return texts;
}

QString DetailPanel::shown_label() const { return sel_lbl_->text(); }

void DetailPanel::set_drawing(PreviewDrawing drawing) { canvas_->set_drawing(std::move(drawing)); }

} // namespace tolvex
