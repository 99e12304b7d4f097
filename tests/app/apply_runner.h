#pragma once
// Runs the real program's apply command as a child process, without a
// display, and collects what it printed.

#include "tests/core/child_process.h"
#include "tests/test_files.h"

#include <QString>
#include <QStringList>

namespace tolvex::test {

struct ApplyRun {
    int status = -1;  // exit status; -1 when the program did not end normally
    QString out;      // stdout, as UTF-8
    QString err;      // stderr, as UTF-8
};

// "tolvex-mod-tool apply {args}" with no display in its environment, and
// with the file size limit and the user of `setup` (its timeout is not used).
ApplyRun run_apply(const QStringList& args, const ChildSetup& setup = {});

} // namespace tolvex::test
