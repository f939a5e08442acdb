#include "Persistence/AppDataDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace zavovoz {

namespace {

QMutex overrideLock;
std::optional<QString> overridePath;

} // namespace

void AppDataDirectory::setOverridePath(const std::optional<QString>& path)
{
    QMutexLocker lock(&overrideLock);
    overridePath = path;
}

QString AppDataDirectory::url()
{
    std::optional<QString> chosen;
    {
        QMutexLocker lock(&overrideLock);
        chosen = overridePath;
    }
    if (!chosen && !qEnvironmentVariableIsEmpty("ZAVOVOZ_APP_DATA_DIR"))
        chosen = qEnvironmentVariable("ZAVOVOZ_APP_DATA_DIR");
    if (chosen) {
        const QString folder = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
        QDir().mkpath(folder);
        return folder;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        base = QDir::tempPath();
    return url(base);
}

QString AppDataDirectory::url(const QString& baseFolder)
{
    const QString folder = QDir::cleanPath(baseFolder + QStringLiteral("/Zavovoz"));
    moveLegacyFolderIfNeeded(QDir::cleanPath(baseFolder + QStringLiteral("/Brisol")), folder);
    // A failure here (the folder already exists, or cannot be made) is the caller's to meet
    // when it writes its own files.
    QDir().mkpath(folder);
    return folder;
}

void AppDataDirectory::moveLegacyFolderIfNeeded(const QString& legacyPath, const QString& newPath)
{
    const QFileInfo legacy(legacyPath);
    const QFileInfo target(newPath);
    if (!(legacy.exists() || legacy.isSymLink()) || target.exists() || target.isSymLink())
        return;
    // A failed move leaves the legacy folder where it is; the new one is then made empty.
    QDir().rename(legacyPath, newPath);
}

} // namespace zavovoz
