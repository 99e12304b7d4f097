#pragma once
// The read-only drop-down list of a factor row: the user picks one of the
// ten fraction choices, while the program can show any text in it (a
// settings file may hold a factor such as "0.3" that is no choice).

#include <QComboBox>

namespace tolvex {

class FactorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit FactorCombo(QWidget* parent = nullptr);

    // The shown text: the picked choice, or the text given to set_text.
    QString text() const;
    // Shows `text`. A choice's text picks that choice; any other text is
    // shown as it stands without becoming a choice of the list.
    void set_text(const QString& text);
};

} // namespace tolvex
