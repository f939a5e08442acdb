#include "Persistence/Repository/AppDataDirectory.h"

#include "Persistence/Repository/AppDataDirectoryError.h"
#include "Support/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <sys/stat.h>

namespace zavovoz {

namespace {

QMutex overrideLock;
std::optional<QString> overridePath;

void requireFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw AppDataDirectoryError(AppDataDirectoryError::Case::notCreated, folder);
}

// The library is written wherever the folder leads: a link planted there, or a folder that
// another user can change, would hand the projects to someone else.
void requireOwnFolder(const QString& folder)
{
    requireFolder(folder);
    if (!PrivateFolder::isOwnFolder(folder))
        throw AppDataDirectoryError(AppDataDirectoryError::Case::notPrivate, folder);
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
    if (chosen)
        return privateFolder(*chosen);
    // The system's temporary folder is shared with every other user, so it never stands in.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw AppDataDirectoryError(AppDataDirectoryError::Case::notFound, QString());
    return url(base);
}

QString AppDataDirectory::url(const QString& baseFolder)
{
    const QString folder = QDir::cleanPath(baseFolder + QStringLiteral("/Zavovoz"));
    PrivateFolder::createPath(baseFolder);
    requireFolder(baseFolder);
    moveLegacyFolderIfNeeded(QDir::cleanPath(baseFolder + QStringLiteral("/Brisol")), folder);
    // A folder that exists already (made earlier, moved from Brisol) is kept as it is.
    PrivateFolder::create(folder);
    requireOwnFolder(folder);
    return folder;
}

QString AppDataDirectory::privateFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (path.isEmpty())
        throw AppDataDirectoryError(AppDataDirectoryError::Case::notCreated, folder);
    // A link is refused before anything is made: creating the path would follow it.
    if (!QFileInfo(folder).isSymLink())
        PrivateFolder::createPath(folder);
    requireOwnFolder(folder);
    return folder;
}

void AppDataDirectory::moveLegacyFolderIfNeeded(const QString& legacyPath, const QString& newPath)
{
    const QFileInfo target(newPath);
    // Only a real folder of this user's is taken over: a link renamed into place would lead
    // the library wherever it points.
    if (!PrivateFolder::isOwnFolder(legacyPath) || target.exists() || target.isSymLink())
        return;
    // A failed move leaves the legacy folder where it is; the new one is then made empty.
    if (QDir().rename(legacyPath, newPath))
        ::chmod(QFile::encodeName(newPath).constData(), S_IRWXU);
}

} // namespace zavovoz
