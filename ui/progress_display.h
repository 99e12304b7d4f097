#pragma once
// Progress of long work (Analyze, Save, Save as), shown only when it takes
// long: the window's commands tell it each step, in order, on the window's
// thread, so that tests can put a recording display in its place.

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>

class QProgressDialog;
class QWidget;

namespace tolvex {

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;

    // Work begins; `title` names the command ("Analyze", "Save").
    virtual void begin(const QString& title) = 0;
    // Step `number` (counted from 1) of `total` begins; `text` says which
    // ("Reading 3 of 8: ShipHulls_B.xml").
    virtual void step(std::size_t number, std::size_t total, const QString& text) = 0;
    // The work has ended: whatever was shown is gone.
    virtual void end() = 0;
};

// Shows nothing for work that ends within `show_after`. Longer work gets a
// modal progress dialog over every window of the program, without a Cancel
// button and deaf to Escape and to its close button, and the busy cursor;
// both go at end().
class QtProgressDisplay : public ProgressDisplay {
public:
    static constexpr std::chrono::milliseconds SHOW_AFTER{300};

    explicit QtProgressDisplay(QWidget* parent, std::chrono::milliseconds show_after = SHOW_AFTER);
    ~QtProgressDisplay() override;

    void begin(const QString& title) override;
    void step(std::size_t number, std::size_t total, const QString& text) override;
    void end() override;

    // The dialog while it is shown, else null.
    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    // True when the work, judged by its pace so far, takes show_after_ or longer.
    bool takes_long(std::size_t number, std::size_t total) const;
    void show_dialog(std::size_t total);

    QWidget* parent_;
    std::chrono::milliseconds show_after_;
    QString title_;
    QElapsedTimer clock_;        // since begin()
    QElapsedTimer last_update_;  // since the dialog's texts last changed
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace tolvex
