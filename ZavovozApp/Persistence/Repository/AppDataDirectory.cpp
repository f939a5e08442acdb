#include "Persistence/Repository/AppDataDirectory.h"

#include "Persistence/Repository/AppDataDirectoryError.h"
#include "Support/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace zavovoz {

namespace {

QMutex overrideLock;
std::optional<QString> overridePath;

void requireFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw AppDataDirectoryError(AppDataDirectoryError::Case::notCreated, folder);
}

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
        requireFolder(folder);
        return folder;
    }
    // The system's temporary folder is shared with every other user, so it never stands in.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw AppDataDirectoryError(AppDataDirectoryError::Case::notFound, QString());
    return url(base);
}

QString AppDataDirectory::url(const QString& baseFolder)
{
    const QString folder = QDir::cleanPath(baseFolder + QStringLiteral("/Zavovoz"));
    QDir().mkpath(baseFolder);
    requireFolder(baseFolder);
    moveLegacyFolderIfNeeded(QDir::cleanPath(baseFolder + QStringLiteral("/Brisol")), folder);
    // A folder that exists already (made earlier, moved from Brisol) is kept as it is.
    PrivateFolder::create(folder);
    requireFolder(folder);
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
