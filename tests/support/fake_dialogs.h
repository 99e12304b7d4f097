#pragma once
// Dialogs for the widget tests: records every box and chooser that a command
// shows and answers with what the test planned.

#include "ui/dialogs.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <iosfwd>

namespace tolvex::test {

struct DialogCall {
    QString kind;  // "error", "warning", "information", "question", "folder", "open_file"
    QString title;
    QString text;  // the box text; empty for choosers

    // Only for "open_file" (and the action of a box with one).
    QList<FileFilter> filters;
    QString default_ext;
    QString start_dir;

    bool operator==(const DialogCall& o) const
    {
        return kind == o.kind && title == o.title && text == o.text;
    }
};

// Readable test failure messages: kind("title", "text").
void PrintTo(const DialogCall& c, std::ostream* os);

class FakeDialogs : public Dialogs {
public:
    // Planned answers, taken in order. Without a planned answer a question
    // is answered no and a chooser is cancelled.
    QList<bool> yes_no_answers;
    QStringList folder_answers;
    QStringList file_answers;

    QList<DialogCall> calls;

    void error(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void information(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    QString choose_folder(const QString& title) override;
    QString choose_open_file(const QString& title, const QList<FileFilter>& filters,
                             const QString& default_ext, const QString& start_dir) override;
    // Recorded as an "information" or "warning" box, with the action in
    // `default_ext`; answered from action_answers (none planned: OK).
    QList<bool> action_answers;
    bool box_with_action(Box kind, const QString& title, const QString& text, const QString& action) override;
    // Recorded as "open_folder" with the folder as its text; opens nothing
    // and answers open_folder_result.
    bool open_folder_result = true;
    bool open_folder(const QString& folder) override;
};

} // namespace tolvex::test
