#include "ui/hull_detail_panel.h"

#include "ui/detail_panel_parts.h"
#include "ui/main_window.h"
#include "ui/size_preview_canvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex {

using namespace theme;
using detail_parts::place;
using detail_parts::Place;

HullDetailPanel::HullDetailPanel(std::function<void()> on_apply, QWidget* parent) : QWidget(parent)
{
    QFrame* frame = nullptr;
    QVBoxLayout* column = detail_parts::make_frame(this, &frame);
    const QString dash = QStringLiteral("–");

    place(column, detail_parts::label(QStringLiteral("Selected entry"), FONT_HEAD, ACCENT, frame), 8, 4);
    place(column, detail_parts::label(QStringLiteral("File / Ship:"), FONT_SMALL, TEXT_DIM, frame), 0, 0);
    sel_lbl = detail_parts::label(dash, FONT_SMALL, TEXT_MAIN, frame, true);
    place(column, sel_lbl, 0, 6);
    place(column, detail_parts::label(QStringLiteral("Original:"), FONT_SMALL, TEXT_DIM, frame), 0, 0);
    sel_orig = detail_parts::label(dash, FONT_HEAD, GOLD, frame);
    place(column, sel_orig, 0, 6);
    place(column, detail_parts::label(QStringLiteral("New value (min. 1):"), FONT_SMALL, TEXT_DIM, frame), 0, 0);
    edit_entry = detail_parts::value_field(ACCENT2, frame);
    place(column, edit_entry, 4, 4);
    apply_button = TolvexModTool::_btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT2, BG_DARK);
    place(column, apply_button, 4, 10);
    place(column, detail_parts::separator(frame), 6, 6, Place::FILL);
    place(column, detail_parts::label(QStringLiteral("Size preview"), FONT_SMALL, TEXT_DIM, frame), 4, 2);
    canvas = new SizePreviewCanvas(frame);
    place(column, canvas, 0, 8, Place::CENTRE);
    column->addStretch(1);
}

void HullDetailPanel::show_entry(const QString& label, const QString& orig, const QString& field_text)
{
    sel_lbl->setText(label);
    sel_orig->setText(orig);
    edit_entry->setText(field_text);
}

void HullDetailPanel::clear()
{
    show_entry(QStringLiteral("–"), QStringLiteral("–"), QString());
}

void HullDetailPanel::focus_field()
{
    edit_entry->setFocus(Qt::OtherFocusReason);
    edit_entry->selectAll();
}

} // namespace tolvex
