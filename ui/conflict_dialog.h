#pragma once
// The conflict dialog: one card per entry whose saved original differs from
// the current one, each with a Keep / Recalculate choice. It is modal for
// the whole program but shown without waiting: the caller goes on at once.

#include "core/settings/conflict_choices.h"

#include <QDialog>

#include <functional>
#include <vector>

class QRadioButton;

namespace tolvex {

class ConflictDialog : public QDialog {
    Q_OBJECT
public:
    // `apply` receives the records and the choices when the user presses
    // "Apply selection"; the dialog closes right after. Closing the window
    // any other way applies nothing. `records` is never empty.
    using ApplyChoices =
        std::function<void(const std::vector<ConflictRecord>&, const std::vector<ConflictChoice>&)>;
    ConflictDialog(std::vector<ConflictRecord> records, ApplyChoices apply, QWidget* parent);

    const std::vector<ConflictRecord>& records() const { return records_; }
    // The current choice of every card, in card order.
    std::vector<ConflictChoice> choices() const;

    // "Apply selection": hands the choices over and closes.
    void apply_choices();

private:
    QWidget* make_card(const ConflictRecord& record, QWidget* parent);

    std::vector<ConflictRecord> records_;
    ApplyChoices apply_;
    // The "Keep" and "Recalculate" buttons of each card ("keepChoice",
    // "recalculateChoice" in the card "conflictCard").
    std::vector<std::pair<QRadioButton*, QRadioButton*>> choice_buttons_;
    // Room for the choices "Apply selection" hands over, made with the
    // cards: pressing the button needs no memory of its own.
    std::vector<ConflictChoice> picked_;
};

} // namespace tolvex
