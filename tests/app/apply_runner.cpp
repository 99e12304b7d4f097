#include "tests/app/apply_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>
#endif

namespace tolvex::test {

#ifdef _WIN32

// No file size limit and no other user on Windows: the tests that ask for
// them are not built there.
QString other_user_blocker(const QString&) { return {}; }

#else

namespace {

struct ProgramCopy {
    QString path;  // the copy, or empty
    QString why;   // why there is none
};

// The program, copied once per test process into a temporary folder that
// everybody can enter and run it from; removed when the process ends.
const ProgramCopy& program_for_other_users()
{
    static QTemporaryDir dir(QDir::tempPath() + "/tolvex-program-XXXXXX");
    static const ProgramCopy copy = []() -> ProgramCopy {
        if (!dir.isValid())
            return {{}, "no temporary folder for a copy of the program: " + dir.errorString()};
        if (const std::string why = unreachable_for_others(QFile::encodeName(dir.path()).toStdString()); !why.empty())
            return {{}, QString::fromStdString(why)};
        const QString path = dir.filePath("tolvex-mod-tool");
        if (!QFile::copy(QStringLiteral(TOLVEX_APP), path))
            return {{}, "the program could not be copied to " + path};
        if (chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0
            || chmod(QFile::encodeName(path).constData(), 0755) != 0)
            return {{}, "the copy of the program cannot be opened to other users"};
        return {path, {}};
    }();
    return copy;
}

bool runs_as_other_user(const ChildSetup& setup) { return setup.drop_root && geteuid() == 0; }

} // namespace

QString other_user_blocker(const QString& folder)
{
    if (geteuid() != 0)
        return {};
    if (const ProgramCopy& copy = program_for_other_users(); copy.path.isEmpty())
        return copy.why;
    return QString::fromStdString(unreachable_for_others(QFile::encodeName(folder).toStdString()));
}

#endif


namespace {

// Starts "tolvex-mod-tool apply {args}" as run_apply describes; false (and
// a failure of the test) when there is no program to start.
bool start_apply(QProcess& process, const QStringList& args, const ChildSetup& setup, bool one_heap = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QString program = QStringLiteral(TOLVEX_APP);
#ifdef _WIN32
    (void)setup;
#else
    if (!setup.default_allocator && (one_heap || setup.address_space || setup.more_address_space))
        env.insert("GLIBC_TUNABLES", MALLOC_TUNABLES);
    process.setChildProcessModifier([setup] {
        if (!limit_child(setup))
            _exit(3);
        // The program itself must keep a write beyond the file size limit
        // from ending it.
        std::signal(SIGXFSZ, SIG_DFL);
    });
    if (runs_as_other_user(setup)) {
        program = program_for_other_users().path;
        if (program.isEmpty()) {
            ADD_FAILURE() << "no program for another user: " << program_for_other_users().why.toStdString();
            return false;
        }
    }
#endif
    process.setProcessEnvironment(env);
    process.start(program, QStringList{"apply"} + args);
    return true;
}

// What the started program printed and its exit status, once it ended.
ApplyRun finish_apply(QProcess& process)
{
    ApplyRun run;
    const bool ended = process.state() == QProcess::NotRunning ? process.error() != QProcess::FailedToStart
                                                               : process.waitForFinished(120000);
    if (!ended) {
        ADD_FAILURE() << "the program did not finish: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
#ifdef _WIN32
    // The console's text mode ends each printed line with CR LF.
    run.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    run.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    return run;
}

} // namespace

ApplyRun run_apply(const QStringList& args, const ChildSetup& setup)
{
    QProcess process;
    if (!start_apply(process, args, setup))
        return {};
    return finish_apply(process);
}

#ifndef _WIN32

namespace {

// The figure of a "{key} {n} kB" line of /proc/{pid}/status, in bytes; 0
// when there is none.
std::uint64_t status_bytes(qint64 pid, const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

// True when the process `pid` holds `folder` (resolved) open.
bool holds_open(qint64 pid, const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(QStringLiteral("/proc/%1/fd").arg(pid).toStdString(), error))
        if (std::filesystem::read_symlink(fd.path(), error) == folder)
            return true;
    return false;
}

} // namespace

std::uint64_t program_start_address_space()
{
    // Bisected in MiB between a bound that no program starts under and one
    // that every program does.
    std::uint64_t fails = 8, runs = 1024;
    while (runs - fails > 1) {
        const std::uint64_t mib = (fails + runs) / 2;
        ChildSetup bound;
        bound.address_space = mib << 20;
        bound.default_allocator = true;
        QProcess process;
        if (!start_apply(process, {"--version"}, bound))
            return 0;
        (finish_apply(process).status == 0 ? runs : fails) = mib;
    }
    return runs << 20;
}

ApplyRun run_apply_held_at_save(const QStringList& args, const QString& target, SaveWait& wait)
{
    QProcess process;
    {
        FolderWriter other_save(QFile::encodeName(target).toStdString());
        if (other_save.lock(std::chrono::milliseconds(0)) != FolderWriter::LockResult::Taken) {
            ADD_FAILURE() << "the save lock of " << target.toStdString() << " cannot be taken";
            return {};
        }
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::canonical(QFile::encodeName(target).toStdString(), error);
        if (!start_apply(process, args, {}, true) || !process.waitForStarted(60000))
            return finish_apply(process);
        // The program waits for the lock up to 3 s, trying every 50 ms.
        const qint64 pid = process.processId();
        while (!process.waitForFinished(2)) {
            if (!holds_open(pid, folder))
                continue;
            wait.peak = status_bytes(pid, "VmPeak:");
            if (wait.more_address_space) {
                const auto bytes = static_cast<rlim_t>(status_bytes(pid, "VmSize:") + *wait.more_address_space);
                const rlimit limit{bytes, bytes};
                if (prlimit(static_cast<pid_t>(pid), RLIMIT_AS, &limit, nullptr) != 0)
                    ADD_FAILURE() << "the program's address space cannot be bounded";
            }
            break;
        }
    }
    return finish_apply(process);
}

ApplyRun run_apply_bytes(const std::vector<QByteArray>& args)
{
    ApplyRun run;
    QTemporaryDir output;
    if (!output.isValid()) {
        ADD_FAILURE() << "no temporary folder for the output";
        return run;
    }
    const QByteArray out_path = QFile::encodeName(output.filePath("out"));
    const QByteArray err_path = QFile::encodeName(output.filePath("err"));
    std::vector<QByteArray> words{QByteArrayLiteral(TOLVEX_APP), "apply"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    if (pid == 0) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            unsetenv(name);
        const int out = open(out_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    for (int waited_ms = 0; waitpid(pid, &status, WNOHANG) == 0; waited_ms += 10) {
        if (waited_ms >= 120000) {
            ADD_FAILURE() << "the program did not finish";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return run;
        }
        usleep(10000);
    }
    run.out = QString::fromUtf8(read_file(output.filePath("out")));
    run.err = QString::fromUtf8(read_file(output.filePath("err")));
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

#endif

} // namespace tolvex::test
