#include "BenchSupport/ExternalConverters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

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
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        return std::nullopt;
    QDir().mkpath(outputFolder);
    // The office answers 0 even when it wrote nothing; the file it writes is the proof.
    const QString output
        = QDir(outputFolder).filePath(QFileInfo(inputPath).completeBaseName() + QLatin1Char('.') + format);
    QFile::remove(output);
    const std::optional<double> seconds = timedRun(office,
        { QStringLiteral("-env:UserInstallation=") + officeProfile(office), QStringLiteral("--headless"),
            QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outputFolder, inputPath });
    return QFile::exists(output) ? seconds : std::nullopt;
}

} // namespace zavovoz
