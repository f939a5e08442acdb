#include "BenchSupport/ExternalConverters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zavovoz {

namespace {

std::optional<double> timedRun(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e9;
}

// A profile of our own, so a running office of the user's is neither used nor locked; the
// first start, which builds the profile, is not what a user sees on every conversion.
const QString& officeProfile(const QString& office)
{
    static QTemporaryDir folder;
    static const QString profile = [&] {
        const QString url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString();
        const QString warmUp = folder.filePath(QStringLiteral("warm-up.csv"));
        QFile file(warmUp);
        if (file.open(QIODevice::WriteOnly))
            file.write("a,b\n1,2\n");
        file.close();
        timedRun(office,
            { QStringLiteral("-env:UserInstallation=") + url, QStringLiteral("--headless"),
                QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), folder.path(),
                warmUp });
        return url;
    }();
    return profile;
}

} // namespace

std::optional<double> ExternalConverters::sqliteShellImportSeconds(const QString& csvPath)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        return std::nullopt;
    return timedRun(
        sqlite, { QStringLiteral("-csv"), QStringLiteral(":memory:"), QStringLiteral(".import ") + csvPath + " t" });
}

std::optional<double> ExternalConverters::officeConversionSeconds(
    const QString& inputPath, const QString& format, const QString& outputFolder)
{
    const std::optional<Run> run = officeConversion(inputPath, format, outputFolder);
    return run ? std::optional<double>(run->seconds) : std::nullopt;
}

std::optional<ExternalConverters::Run> ExternalConverters::officeConversion(
    const QString& inputPath, const QString& format, const QString& outputFolder)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        return std::nullopt;
    QDir().mkpath(outputFolder);
    // The office answers 0 even when it wrote nothing; the file it writes is the proof.
    const QString output
        = QDir(outputFolder).filePath(QFileInfo(inputPath).completeBaseName() + QLatin1Char('.') + format);
    QFile::remove(output);
    const std::optional<Run> run = measuredRun(office,
        { QStringLiteral("-env:UserInstallation=") + officeProfile(office), QStringLiteral("--headless"),
            QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outputFolder, inputPath });
    return QFile::exists(output) ? run : std::nullopt;
}

std::optional<ExternalConverters::Run> ExternalConverters::measuredRun(
    const QString& program, const QStringList& arguments)
{
    // A child's peak as wait4 gives it holds the resident set its parent had when it forked (the
    // kernel keeps that high-water mark across the exec), so a large benchmark process would
    // count itself in every child. GNU time forks the program from its own small process.
    const QString time = QStringLiteral("/usr/bin/time");
    if (QFileInfo(time).isExecutable()) {
        QTemporaryDir folder;
        const QString report = folder.filePath(QStringLiteral("peak"));
        const std::optional<Run> run = forkedRun(time,
            QStringList { QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), report, program }
                + arguments);
        QFile peak(report);
        if (!run || !peak.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Run { run->seconds, peak.readAll().trimmed().toLongLong() };
    }
    return forkedRun(program, arguments);
}

std::optional<ExternalConverters::Run> ExternalConverters::forkedRun(
    const QString& program, const QStringList& arguments)
{
    // Everything the child needs is made before the fork: between it and the exec, a child of
    // a process with threads may only make async-signal-safe calls.
    std::vector<QByteArray> encoded;
    encoded.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child == 0) {
        if (quiet >= 0)
            ::dup2(quiet, STDOUT_FILENO);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    if (quiet >= 0)
        ::close(quiet);
    if (child < 0)
        return std::nullopt;
    int status = 0;
    struct rusage usage { };
    pid_t waited = -1;
    do
        waited = ::wait4(child, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return Run { seconds, qint64(usage.ru_maxrss) };
}

} // namespace zavovoz
