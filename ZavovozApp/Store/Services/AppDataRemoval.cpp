#include "Store/Services/AppDataRemoval.h"

#include "Persistence/Repository/AppDataDirectory.h"
#include "Store/Services/AppDataRemovalError.h"
#include "Store/Services/CloudSignIn.h"
#include "Store/Services/RecentDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSettings>
#include <QStringList>
#include <filesystem>
#include <system_error>

namespace zavovoz {

namespace {

const QString organisation = QStringLiteral("Zavovoz");
const QString application = QStringLiteral("Zavovoz");

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

void AppDataRemoval::deleteAllAppData()
{
    const QString dataFolder = cleanAbsolute(AppDataDirectory::url());
    const QStringList folders = { QStringLiteral("Autosaved Spreadsheets"), QStringLiteral("Cloud"),
        QStringLiteral("Models"), QStringLiteral("LocalAI") };
    for (const QString& name : folders)
        removeItemIfPresent(dataFolder + QLatin1Char('/') + name);

    // Earlier versions kept their data in "Brisol" under the same per-user folder; when the
    // data folder itself is that folder it has just been emptied above and stays.
    const QString perUserFolder = QFileInfo(dataFolder).absolutePath();
    if (perUserFolder.isEmpty() || perUserFolder == dataFolder)
        return;
    const QString legacy = QDir::cleanPath(perUserFolder + QStringLiteral("/Brisol"));
    if (legacy == dataFolder)
        return;
    removeItemIfPresent(legacy);
}

void AppDataRemoval::clearStoredPreferences(CloudSignIn* signIn)
{
    if (signIn)
        signIn->removeLegacySessionSecret();
    RecentDocuments::clearRecentDocuments();

    // The running application's settings and the product's own, each once; a running
    // application without an organisation has no settings of its own to clear.
    QList<QPair<QString, QString>> domains;
    const QString runningOrganisation = QCoreApplication::organizationName();
    const QString runningApplication = QCoreApplication::applicationName();
    if (!runningOrganisation.isEmpty() && !runningApplication.isEmpty())
        domains.append({ runningOrganisation, runningApplication });
    if (!domains.contains(QPair<QString, QString>(organisation, application)))
        domains.append({ organisation, application });
    for (const QPair<QString, QString>& domain : std::as_const(domains)) {
        QSettings settings(domain.first, domain.second);
        settings.clear();
        settings.sync();
    }

    // The keys may also sit in the organisation-wide settings, which reads fall back to.
    const QStringList keys = { QStringLiteral("Zavovoz.hasCompletedOnboarding"), QStringLiteral("LocalAIActiveModelID"),
        QStringLiteral("Zavovoz.cloud.apiBaseURL"), QStringLiteral("recentFileMetadata") };
    QSettings standard(organisation, application);
    QSettings organisationWide(organisation);
    for (const QString& key : keys) {
        standard.remove(key);
        organisationWide.remove(key);
    }
    standard.sync();
    organisationWide.sync();
}

void AppDataRemoval::removeItemIfPresent(const QString& path)
{
    namespace fs = std::filesystem;
    const fs::path target(QFile::encodeName(path).toStdString());
    std::error_code error;
    // The link itself is what is there: a link to elsewhere is removed, never followed.
    const fs::file_status status = fs::symlink_status(target, error);
    if (status.type() == fs::file_type::not_found)
        return;
    if (error)
        throw AppDataRemovalError(path, QString::fromStdString(error.message()));
    fs::remove_all(target, error);
    if (error)
        throw AppDataRemovalError(path, QString::fromStdString(error.message()));
}

} // namespace zavovoz
