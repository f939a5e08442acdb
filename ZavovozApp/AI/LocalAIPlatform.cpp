/*
 * Resolves the folders, switches and settings that local AI reads from its surroundings. Most
 * answers are worked out afresh on each call, so a changed setting or a newly created folder is
 * seen by the next caller. Two process-wide overrides, the data folder provider and the resources
 * folder, are shared under one mutex, which is held just long enough to copy or replace them.
 */
#include "AI/LocalAIPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

namespace zavovoz::LocalAIPlatform {

namespace {

QMutex platformLock;
std::function<QString()> dataFolderProvider;
std::optional<QString> resourcesOverride;

} // namespace

QString dataFolder()
{
    std::function<QString()> provider;
    {
        QMutexLocker lock(&platformLock);
        provider = dataFolderProvider;
    }
    // The provider runs after the lock is released: the mutex is not recursive, so a provider that
    // came back into these functions would otherwise block itself.
    if (provider)
        return provider();
    const QString named = qEnvironmentVariable("ZAVOVOZ_APP_DATA_DIR");
    if (!named.isEmpty())
        return QDir::cleanPath(QDir(named).absolutePath());
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Zavovoz"));
}

void setDataFolderProvider(std::function<QString()> provider)
{
    QMutexLocker lock(&platformLock);
    dataFolderProvider = std::move(provider);
}

std::optional<QString> resourcesFolder()
{
    {
        QMutexLocker lock(&platformLock);
        // An override is returned as it stands, without the directory check made for the default
        // folder.
        if (resourcesOverride)
            return resourcesOverride;
    }
    const QString folder = QDir::cleanPath(helpersFolder() + QStringLiteral("/../share/zavovoz"));
    if (QFileInfo(folder).isDir())
        return folder;
    return std::nullopt;
}

void setResourcesFolderOverride(const std::optional<QString>& folder)
{
    QMutexLocker lock(&platformLock);
    resourcesOverride = folder;
}

QString helpersFolder() { return QCoreApplication::applicationDirPath(); }

bool switchIsOn(const char* variable) { return qEnvironmentVariable(variable) == QLatin1String("1"); }

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // A directory with search permission also passes X_OK, hence the separate test for a file.
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QString modelHubBaseURL()
{
    QSettings settings(settingsOrganization(), settingsOrganization());
    const QString stored = settings.value(QStringLiteral("Zavovoz.localAI.modelHubBaseURL")).toString();
    if (!stored.isEmpty())
        return stored.endsWith(u'/') ? stored : stored + u'/';
    return QStringLiteral("https://huggingface.co/");
}

QString settingsOrganization() { return QStringLiteral("Zavovoz"); }

} // namespace zavovoz::LocalAIPlatform
