#include "tests/app/apply_runner.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace tolvex::test {

ApplyRun run_apply(const QStringList& args, const ChildSetup& setup)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([setup] {
        if (!limit_child(setup))
            _exit(3);
    });
    process.start(QStringLiteral(TOLVEX_APP), QStringList{"apply"} + args);
    ApplyRun run;
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "the program did not finish: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    return run;
}

} // namespace tolvex::test
