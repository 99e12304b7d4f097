#pragma once
// The detail panel of an entry tab: label and originals of the selected
// entry, its new-value fields, "Apply" and the size preview. A ship hull has
// one value, a component X and Y. It shows texts; reading and changing the
// entry is the window's work.

#include "core/views/entry_detail.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QFrame;

namespace tolvex {

class SizePreviewCanvas;

class DetailPanel : public QWidget {
    Q_OBJECT
public:
    // `on_apply` runs when "Apply" is pressed.
    DetailPanel(EntryKind kind, std::function<void()> on_apply, QWidget* parent = nullptr);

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

    // The label of the entry shown, "–" before the first.
    QString shown_label() const;
    // The new-value fields, in order (a ship hull's value; a component's X,
    // Y), for the keys and the live preview of the tab.
    const std::vector<QLineEdit*>& value_fields() const { return fields_; }
    // Draws `drawing` in the size preview.
    void set_drawing(PreviewDrawing drawing);

private:
    void build_hull(QVBoxLayout* column, QFrame* frame, std::function<void()> on_apply);
    void build_comp(QVBoxLayout* column, QFrame* frame, std::function<void()> on_apply);
    // The next original and the next new-value field, each named by its
    // place in the panel ("original0", "newValue0", …).
    QLabel* add_original(const char* fg, QWidget* frame);
    QLineEdit* add_field(const char* fg, QWidget* frame);

    QLabel* sel_lbl_ = nullptr;            // "selectedEntry"
    std::vector<QLabel*> originals_;       // number texts of the originals, "–" before the first
    std::vector<QLineEdit*> fields_;       // the new values as typed, in the same order
    SizePreviewCanvas* canvas_ = nullptr;  // "sizePreview"
};

} // namespace tolvex
