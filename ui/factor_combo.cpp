#include "ui/factor_combo.h"

#include "core/model/numbers.h"

namespace tolvex {

FactorCombo::FactorCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    for (const char* option : FRACTION_OPTIONS)
        addItem(QString::fromUtf8(option));
}

QString FactorCombo::text() const
{
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void FactorCombo::set_text(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        setPlaceholderText(QString());
        setCurrentIndex(index);
        return;
    }
    // A text that is no choice is shown as the list's placeholder (with no
    // choice picked), drawn in the ordinary text colour rather than dimmed.
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, p.color(QPalette::ButtonText));
    setPalette(p);
    setPlaceholderText(text);
    setCurrentIndex(-1);
}

} // namespace tolvex
