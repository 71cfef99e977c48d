/*
 * Builds a C program, given as lines of text, with the host's gcc in 32-bit mode and runs it for a
 * number of scans. The program is linked with a fixed harness and with hook code supplied by the
 * test, all in a temporary folder that goes when the run returns. Callers ask hostRunMissing()
 * first, since runOnHost() does not check for the tools itself, and then pick the output lines
 * they need with linesStarting().
 */
#include "HostRunner.h"

#include "ControllerBuild.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

namespace {

// A short write counts as a failure too, so a truncated source never reaches the compiler.
bool write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Plain char is signed by default in gcc on x86 but unsigned on ARM; with -funsigned-char a char
// holding 200 reads as 200 and not as -56.
QStringList compilerFlags() { return {QStringLiteral("-m32"), QStringLiteral("-funsigned-char"), QStringLiteral("-std=gnu99"), QStringLiteral("-w")}; }

} // namespace

bool hostRunnerAvailable()
{
    // Probed once per process and remembered. Finding gcc is not enough: it may lack the 32-bit
    // libraries, which shows only when a program is really linked with -m32.
    static const bool available = [] {
        const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
        if (gcc.isEmpty())
            return false;
        QTemporaryDir dir;
        if (!write(dir.filePath(QStringLiteral("t.c")), "int main(void) { return 0; }\n"))
            return false;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(gcc, QStringList{QStringLiteral("-m32"), QStringLiteral("t.c"), QStringLiteral("-o"), QStringLiteral("t")});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return available;
}

// The reason why host runs are impossible, or nullptr when they can go ahead.
const char* hostRunMissing()
{
    if (!hostRunnerAvailable())
        return "no 32-bit host compiler (gcc-multilib)";
    if (!haveCrossCompiler())
        return "arm-none-eabi-gcc is missing";
    return nullptr;
}

HostRun runOnHost(const QStringList& program, bool newerFamily, const QString& hooks, int scans)
{
    HostRun run;
    QTemporaryDir dir;
    const QString include = QDir(shippedFolder()).filePath(QStringLiteral("comp_lib"));
    const QString harness = QStringLiteral(TALO_FIXTURES_DIR) + QStringLiteral("/host_runner/harness.c");
    // The header for the hooks and the HARNESS_NEWER define below follow the same flag; they must
    // agree, or hooks and harness would be built for different families.
    const QByteArray header = newerFamily ? "#include \"plc_family_new.h\"\n" : "#include \"plc_family_old.h\"\n";
    if (!write(dir.filePath(QStringLiteral("demo.c")), (program.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())
        || !write(dir.filePath(QStringLiteral("hooks.c")), "#include <stdio.h>\n" + header + hooks.toUtf8() + "\n"))
        return run;
    QProcess cc;
    cc.setWorkingDirectory(dir.path());
    // Errors go to the same stream as other output, so run.compiler holds the whole compiler text
    // when a build fails.
    cc.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = compilerFlags();
    if (newerFamily)
        args << QStringLiteral("-DHARNESS_NEWER");
    args << QStringLiteral("-I") + include << QStringLiteral("demo.c") << harness << QStringLiteral("hooks.c")
         << QStringLiteral("-o") << QStringLiteral("run");
    cc.start(QStandardPaths::findExecutable(QStringLiteral("gcc")), args);
    cc.waitForFinished(120000);
    run.compiler = QString::fromUtf8(cc.readAll());
    run.built = cc.exitStatus() == QProcess::NormalExit && cc.exitCode() == 0;
    if (!run.built)
        return run;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(dir.filePath(QStringLiteral("run")), {QString::number(scans)});
    // A program still running after 20 seconds is killed. It then does not count as a normal exit,
    // so ran stays false, but the lines printed until then are still collected.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
    }
    run.ran = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    run.output = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

QStringList linesStarting(const HostRun& run, const QString& prefix)
{
    QStringList out;
    for (const QString& l : run.output)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

} // namespace testsupport
