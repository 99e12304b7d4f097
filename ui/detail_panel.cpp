#include "ui/detail_panel.h"

#include "ui/buttons.h"
#include "ui/detail_panel_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex {

using namespace theme;
using namespace detail_parts;

namespace {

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
    sel_lbl = label(DASH, FONT_SMALL, TEXT_MAIN, frame, true);
    place(column, sel_lbl, 0, 6);
    caption(column, QStringLiteral("Original:"), frame);
    originals.push_back(label(DASH, FONT_HEAD, GOLD, frame));
    place(column, originals.back(), 0, 6);
    caption(column, QStringLiteral("New value (min. 1):"), frame);
    fields.push_back(value_field(ACCENT2, frame));
    place(column, fields.back(), 4, 4);
    apply_button = _btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT2, BG_DARK);
    place(column, apply_button, 4, 10);
    canvas = preview_section(column, QStringLiteral("Size preview"), frame);
}

void DetailPanel::build_comp(QVBoxLayout* column, QFrame* frame, std::function<void()> on_apply)
{
    heading(column, QStringLiteral("Selected component"), frame);
    sel_lbl = label(DASH, FONT_SMALL, TEXT_MAIN, frame, true);
    place(column, sel_lbl, 0, 8);

    // One coordinate: its original above its new-value field, both in `fg`.
    const auto coordinate = [&](const QString& title, const char* fg) {
        caption(column, title, frame);
        originals.push_back(label(DASH, FONT_HEAD, fg, frame));
        place(column, originals.back(), 0, 2);
        caption(column, QStringLiteral("New value:"), frame);
        fields.push_back(value_field(fg, frame));
        place(column, fields.back(), 0, 8);
    };
    coordinate(QStringLiteral("X – original:"), ACCENT2);
    coordinate(QStringLiteral("Y – original:"), GOLD);

    apply_button = _btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT, BG_DARK);
    place(column, apply_button, 0, 8);
    caption(column, QStringLiteral("Empty = do not change"), frame);
    canvas = preview_section(column, QStringLiteral("Size preview (X / Y)"), frame);
}

void DetailPanel::show_entry(const EntryDetail& detail)
{
    sel_lbl->setText(QString::fromStdString(detail.label));
    for (std::size_t i = 0; i < originals.size(); ++i)
        originals[i]->setText(i < detail.originals.size() ? QString::fromStdString(detail.originals[i]) : DASH);
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(i < detail.fields.size() ? QString::fromStdString(detail.fields[i]) : QString());
}

void DetailPanel::clear()
{
    sel_lbl->setText(DASH);
    for (QLabel* original : originals)
        original->setText(DASH);
    for (QLineEdit* field : fields)
        field->setText(QString());
}

void DetailPanel::focus_field(std::size_t i)
{
    if (i >= fields.size())
        return;
    fields[i]->setFocus(Qt::OtherFocusReason);
    fields[i]->selectAll();
}

std::vector<std::string> DetailPanel::field_texts() const
{
    std::vector<std::string> texts;
    texts.reserve(fields.size());
    for (const QLineEdit* field : fields)
        texts.push_back(field->text().toStdString());
    return texts;
}

} // namespace tolvex
