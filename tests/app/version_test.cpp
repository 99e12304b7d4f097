// "--version" of the program and of its apply command: the program's
// version and those of the Qt and expat libraries it runs with, printed
// without a display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QtGlobal>

#include <expat.h>
#include <gtest/gtest.h>

namespace {

// What the program prints for `args`, with no display in its environment;
// line ends as LF.
QString output_of(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TOLVEX_APP), args);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return "<did not end: " + process.errorString() + ">";
    if (process.exitCode() != 0)
        return "<exit status " + QString::number(process.exitCode()) + ": " + process.readAllStandardError() + ">";
    return QString::fromUtf8(process.readAllStandardOutput()).remove('\r');
}

} // namespace

TEST(VersionOption, NamesTheProgramAndTheLibrariesItRunsWith)
{
    // The test links the same Qt and expat libraries as the program.
    const XML_Expat_Version expat = XML_ExpatVersionInfo();
    const QString expected = QStringLiteral("tolvex-mod-tool " TOLVEX_VERSION "\nQt %1\nexpat %2.%3.%4\n")
                                 .arg(qVersion())
                                 .arg(expat.major)
                                 .arg(expat.minor)
                                 .arg(expat.micro);
    for (const QStringList& args : {QStringList{"--version"}, QStringList{"-v"}, QStringList{"apply", "--version"}})
        EXPECT_EQ(output_of(args), expected) << args.join(' ').toStdString();
}
