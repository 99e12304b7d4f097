/*
 * Builds the hull detail column from the shared detail-part helpers: a heading, captioned labels
 * for the entry and its original, the value field, an Apply button that runs the given callback,
 * and a size preview canvas. show_entry only sets texts; clear and focus_field work on the same
 * members.
 */
#include "ui/hull_detail_panel.h"

#include "ui/buttons.h"
#include "ui/detail_panel_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex {

using namespace theme;
using namespace detail_parts;

HullDetailPanel::HullDetailPanel(std::function<void()> on_apply, QWidget* parent) : QWidget(parent)
{
    QFrame* frame = nullptr;
    QVBoxLayout* column = make_frame(this, &frame);
    const QString dash = QStringLiteral("–");

    heading(column, QStringLiteral("Selected entry"), frame);
    caption(column, QStringLiteral("File / Ship:"), frame);
    sel_lbl = label(dash, FONT_SMALL, TEXT_MAIN, frame, true);
    place(column, sel_lbl, 0, 6);
    caption(column, QStringLiteral("Original:"), frame);
    sel_orig = label(dash, FONT_HEAD, GOLD, frame);
    place(column, sel_orig, 0, 6);
    caption(column, QStringLiteral("New value (min. 1):"), frame);
    edit_entry = value_field(ACCENT2, frame);
    place(column, edit_entry, 4, 4);
    apply_button = _btn(frame, QStringLiteral("Apply"), std::move(on_apply), ACCENT2, BG_DARK);
    place(column, apply_button, 4, 10);
    canvas = preview_section(column, QStringLiteral("Size preview"), frame);
}

void HullDetailPanel::show_entry(const QString& label, const QString& orig, const QString& field_text)
{
    sel_lbl->setText(label);
    sel_orig->setText(orig);
    edit_entry->setText(field_text);
}

void HullDetailPanel::clear()
{
    // Goes through show_entry, so the field's change notification fires here as well.
    show_entry(QStringLiteral("–"), QStringLiteral("–"), QString());
}

void HullDetailPanel::focus_field()
{
    edit_entry->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the first key typed replace the old value.
    edit_entry->selectAll();
}

} // namespace tolvex
