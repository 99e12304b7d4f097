#pragma once
// The component detail panel: label and X / Y originals of the selected
// entry, the two new-value fields, "Apply" and the size preview. It shows
// texts; reading and changing the entry is the window's work.

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvex {

class SizePreviewCanvas;

class CompDetailPanel : public QWidget {
    Q_OBJECT
public:
    // `on_apply` runs when "Apply" is pressed.
    explicit CompDetailPanel(std::function<void()> on_apply, QWidget* parent = nullptr);

    QLabel* sel_lbl = nullptr;    // the entry's label, "–" before the first
    QLabel* sel_xorig = nullptr;  // number texts of the originals, "–" before the first
    QLabel* sel_yorig = nullptr;
    QLineEdit* entry_x = nullptr;
    QLineEdit* entry_y = nullptr;
    QPushButton* apply_button = nullptr;
    SizePreviewCanvas* canvas = nullptr;

    // Shows an entry: label, originals, then the X field's and the Y field's
    // text in this order (each fires its field's change notification).
    void show_entry(const QString& label, const QString& x_orig, const QString& y_orig,
                    const QString& x_text, const QString& y_text);
    // Back to the start: "–" in the three labels and empty fields.
    void clear();
    // Keyboard focus into one field with all its text selected.
    static void focus_field(QLineEdit* field);
};

} // namespace tolvex
