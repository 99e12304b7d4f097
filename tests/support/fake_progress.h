#pragma once
// A progress display for the window tests: records what a command tells it.

#include "ui/progress_display.h"
#include "tests/support/fake_dialogs.h"

#include <QStringList>

namespace tolvex::test {

class FakeProgress : public ProgressDisplay {
public:
    // When set, "begin" and "end" also say how many boxes had been shown by
    // then: "begin Save [1]".
    const FakeDialogs* dialogs = nullptr;
    // "begin {title}", each step's text, "end".
    QStringList events;

    void begin(const QString& title) override { events << QStringLiteral("begin ") + title + boxes(); }
    void step(std::size_t, std::size_t, const QString& text) override { events << text; }
    void end() override { events << QStringLiteral("end") + boxes(); }

private:
    QString boxes() const { return dialogs ? QStringLiteral(" [%1]").arg(dialogs->calls.size()) : QString(); }
};

} // namespace tolvex::test
