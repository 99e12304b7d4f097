#pragma once
// Runs the real program's apply command as a child process, without a
// display, and collects what it printed.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolvex::test {

struct ApplyRun {
    int status = -1;  // exit status; -1 when the program did not end normally
    QString out;      // stdout, as UTF-8
    QString err;      // stderr, as UTF-8
};

// "tolvex-mod-tool apply {args}" with no display in its environment.
ApplyRun run_apply(const QStringList& args);

void write_file(const QString& path, const QByteArray& bytes);
// The file's bytes; "<missing>" when it cannot be read.
QByteArray read_file(const QString& path);

} // namespace tolvex::test
