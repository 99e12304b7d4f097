#pragma once
// The ship hull detail panel: label and original of the selected entry, the
// new-value field, "Apply" and the size preview. It shows texts; reading and
// changing the entry is the window's work.

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvex {

class SizePreviewCanvas;

class HullDetailPanel : public QWidget {
    Q_OBJECT
public:
    // `on_apply` runs when "Apply" is pressed.
    explicit HullDetailPanel(std::function<void()> on_apply, QWidget* parent = nullptr);

    QLabel* sel_lbl = nullptr;       // the entry's label, "–" before the first
    QLabel* sel_orig = nullptr;      // number text of the original, "–" before the first
    QLineEdit* edit_entry = nullptr; // the new value as typed
    QPushButton* apply_button = nullptr;
    SizePreviewCanvas* canvas = nullptr;

    // Shows an entry: label, original, and the field text (which fires the
    // field's change notification like any other change).
    void show_entry(const QString& label, const QString& orig, const QString& field_text);
    // Back to the start: "–" in both labels and an empty field.
    void clear();
    // Keyboard focus into the field with all its text selected.
    void focus_field();
};

} // namespace tolvex
