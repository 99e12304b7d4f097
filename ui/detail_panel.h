#pragma once
// The detail panel of an entry tab: label and originals of the selected
// entry, its new-value fields, "Apply" and the size preview. A ship hull has
// one value, a component X and Y. It shows texts; reading and changing the
// entry is the window's work.

#include "core/views/entry_detail.h"

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QFrame;

namespace tolvex {

class SizePreviewCanvas;

class DetailPanel : public QWidget {
    Q_OBJECT
public:
    // `on_apply` runs when "Apply" is pressed.
    DetailPanel(EntryKind kind, std::function<void()> on_apply, QWidget* parent = nullptr);

    QLabel* sel_lbl = nullptr;         // the entry's label, "–" before the first
    std::vector<QLabel*> originals;    // number texts of the originals (X, Y), "–" before the first
    std::vector<QLineEdit*> fields;    // the new values as typed, in the same order
    QPushButton* apply_button = nullptr;
    SizePreviewCanvas* canvas = nullptr;

    // Shows an entry: label, originals, then each field's text in order
    // (each fires its field's change notification like any other change).
    // The size preview is the caller's.
    void show_entry(const EntryDetail& detail);
    // Back to the start: "–" in the labels and empty fields.
    void clear();
    // Keyboard focus into field `i` with all its text selected.
    void focus_field(std::size_t i = 0);
    // The fields' texts, in order.
    std::vector<std::string> field_texts() const;

private:
    void build_hull(QVBoxLayout* column, QFrame* frame, std::function<void()> on_apply);
    void build_comp(QVBoxLayout* column, QFrame* frame, std::function<void()> on_apply);
};

} // namespace tolvex
