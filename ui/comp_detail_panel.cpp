#include "ui/comp_detail_panel.h"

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

CompDetailPanel::CompDetailPanel(std::function<void()> on_apply, QWidget* parent) : QWidget(parent)
{
    QFrame* frame = nullptr;
    QVBoxLayout* column = detail_parts::make_frame(this, &frame);
    const QString dash = QStringLiteral("–");
    const QString new_value = QStringLiteral("New value:");

    place(column, detail_parts::label(QStringLiteral("Selected component"), FONT_HEAD, ACCENT, frame), 8, 4);
    sel_lbl = detail_parts::label(dash, FONT_SMALL, TEXT_MAIN, frame, true);
    place(column, sel_lbl, 0, 8);

    place(column, detail_parts::label(QStringLiteral("X – original:"), FONT_SMALL, TEXT_DIM, frame), 0, 0);
    sel_xorig = detail_parts::label(dash, FONT_HEAD, ACCENT2, frame);
    place(column, sel_xorig, 0, 2);
    place(column, detail_parts::label(new_value, FONT_SMALL, TEXT_DIM, frame), 0, 0);
    entry_x = detail_parts::value_field(ACCENT2, frame);
    place(column, entry_x, 0, 8);

    place(column, detail_parts::label(QStringLiteral("Y – original:"), FONT_SMALL, TEXT_DIM, frame), 0, 0);
    sel_yorig = detail_parts::label(dash, FONT_HEAD, GOLD, frame);
    place(column, sel_yorig, 0, 2);
    place(column, detail_parts::label(new_value, FONT_SMALL, TEXT_DIM, frame), 0, 0);
    entry_y = detail_parts::value_field(GOLD, frame);
    place(column, entry_y, 0, 8);

    apply_button = TolvexModTool::_btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT, BG_DARK);
    place(column, apply_button, 0, 8);
    place(column, detail_parts::label(QStringLiteral("Empty = do not change"), FONT_SMALL, TEXT_DIM, frame), 0, 0);
    place(column, detail_parts::separator(frame), 6, 6, Place::FILL);
    place(column, detail_parts::label(QStringLiteral("Size preview (X / Y)"), FONT_SMALL, TEXT_DIM, frame), 4, 2);
    canvas = new SizePreviewCanvas(frame);
    place(column, canvas, 0, 8, Place::CENTRE);
    column->addStretch(1);
}

void CompDetailPanel::show_entry(const QString& label, const QString& x_orig, const QString& y_orig,
                                 const QString& x_text, const QString& y_text)
{
    sel_lbl->setText(label);
    sel_xorig->setText(x_orig);
    sel_yorig->setText(y_orig);
    entry_x->setText(x_text);
    entry_y->setText(y_text);
}

void CompDetailPanel::clear()
{
    const QString dash = QStringLiteral("–");
    show_entry(dash, dash, dash, QString(), QString());
}

void CompDetailPanel::focus_field(QLineEdit* field)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

} // namespace tolvex
