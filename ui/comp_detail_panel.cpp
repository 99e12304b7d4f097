/*
 * Builds a fixed column inside a frame: a heading, the label of the selected entry, one block for
 * X and one for Y, the Apply button, a hint and a size preview canvas. The widgets stay in public
 * fields. The window fills them through show_entry and clear, and reads the new-value fields
 * itself. The panel only shows texts and runs `on_apply` when its button is clicked.
 */
#include "ui/comp_detail_panel.h"

#include "ui/buttons.h"
#include "ui/detail_panel_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex {

using namespace theme;
using namespace detail_parts;

CompDetailPanel::CompDetailPanel(std::function<void()> on_apply, QWidget* parent) : QWidget(parent)
{
    QFrame* frame = nullptr;
    QVBoxLayout* column = make_frame(this, &frame);
    const QString dash = QStringLiteral("–");

    heading(column, QStringLiteral("Selected component"), frame);
    sel_lbl = label(dash, FONT_SMALL, TEXT_MAIN, frame, true);
    place(column, sel_lbl, 0, 8);

    // One coordinate: its original above its new-value field, both in `fg`.
    const auto coordinate = [&](const QString& title, const char* fg, QLabel*& orig, QLineEdit*& field) {
        caption(column, title, frame);
        orig = label(dash, FONT_HEAD, fg, frame);
        place(column, orig, 0, 2);
        caption(column, QStringLiteral("New value:"), frame);
        field = value_field(fg, frame);
        place(column, field, 0, 8);
    };
    // X is drawn in ACCENT2 and Y in GOLD, and each original shares its colour with its field, so
    // that the two can be matched at a glance.
    coordinate(QStringLiteral("X – original:"), ACCENT2, sel_xorig, entry_x);
    coordinate(QStringLiteral("Y – original:"), GOLD, sel_yorig, entry_y);

    // The panel keeps no copy of `on_apply`; it lives only in the button's click connection.
    apply_button = _btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT, BG_DARK);
    place(column, apply_button, 0, 8);
    caption(column, QStringLiteral("Empty = do not change"), frame);
    canvas = preview_section(column, QStringLiteral("Size preview (X / Y)"), frame);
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
    // The reset goes through show_entry, so the fields send the same change notifications as when
    // an entry is shown.
    show_entry(dash, dash, dash, QString(), QString());
}

void CompDetailPanel::focus_field(QLineEdit* field)
{
    // All the text is selected so that the first typed key replaces the old value.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

} // namespace tolvex
