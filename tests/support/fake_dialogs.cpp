/*
 * Implements the recording dialogs: each method appends one DialogCall that names its kind and the
 * texts it was given. Methods that answer take the front of their planned list and remove it, or
 * give a fixed answer when the list is empty: false, an empty string, or open_folder_result. A
 * test reads `calls` afterwards, in the order the command showed its boxes and choosers.
 */
#include "tests/support/fake_dialogs.h"

#include <ostream>

namespace tolvex::test {

void FakeDialogs::error(const QString& title, const QString& text)
{
    calls.append({QStringLiteral("error"), title, text, {}, {}, {}});
}

void FakeDialogs::warning(const QString& title, const QString& text)
{
    calls.append({QStringLiteral("warning"), title, text, {}, {}, {}});
}

void FakeDialogs::information(const QString& title, const QString& text)
{
    calls.append({QStringLiteral("information"), title, text, {}, {}, {}});
}

bool FakeDialogs::ask_yes_no(const QString& title, const QString& text)
{
    calls.append({QStringLiteral("question"), title, text, {}, {}, {}});
    // takeFirst removes the answer, so planned answers {true, false} give yes, then no, and a
    // third question gets no.
    return yes_no_answers.isEmpty() ? false : yes_no_answers.takeFirst();
}

QString FakeDialogs::choose_folder(const QString& title)
{
    calls.append({QStringLiteral("folder"), title, {}, {}, {}, {}});
    return folder_answers.isEmpty() ? QString() : folder_answers.takeFirst();
}

QString FakeDialogs::choose_open_file(const QString& title, const QList<FileFilter>& filters,
                                      const QString& default_ext, const QString& start_dir)
{
    calls.append({QStringLiteral("open_file"), title, {}, filters, default_ext, start_dir});
    return file_answers.isEmpty() ? QString() : file_answers.takeFirst();
}

bool FakeDialogs::box_with_action(Box kind, const QString& title, const QString& text, const QString& action)
{
    // Box::Warning is recorded as "warning" and every other kind as "information". The action goes
    // into the default_ext slot, which operator== does not compare, so only kind, title and text
    // decide equality.
    calls.append({kind == Box::Warning ? QStringLiteral("warning") : QStringLiteral("information"), title, text, {},
                  action, {}});
    return action_answers.isEmpty() ? false : action_answers.takeFirst();
}

bool FakeDialogs::open_folder(const QString& folder)
{
    // The folder goes into the text slot and the title stays empty; every call returns the same
    // open_folder_result.
    calls.append({QStringLiteral("open_folder"), {}, folder, {}, {}, {}});
    return open_folder_result;
}

// Readable failure messages in the tests.
void PrintTo(const DialogCall& c, std::ostream* os)
{
    *os << c.kind.toStdString() << "(\"" << c.title.toStdString() << "\", \""
        << c.text.toStdString() << "\")";
}

} // namespace tolvex::test
