// The entry points the shell and the workspace call: start-screen items, the latest project,
// files handed to the application, workspace navigation, quitting and recent files.
#include "Store/Core/EntryOperations.h"

#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"

#include "Store/Core/SpreadsheetStore.h"

#include "ImportExport/SpreadsheetFileImport.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/ProjectCreationWriter.h"
#include "Store/Services/RecentDocuments.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include "ImportExport/SpreadsheetFileKind.h"
#include <QDir>

#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QTimer>

namespace zavovoz {

namespace {

constexpr qsizetype recentFilesLimit = 8;

// The path with "." and ".." resolved and no symbolic link followed.
QString standardizedPath(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

bool isRecognisedRecentFile(const QUrl& url)
{
    if (!url.isLocalFile() || spreadsheetFileKind(url) == SpreadsheetFileKind::unsupported)
        return false;
    const QString path = standardizedPath(url.toLocalFile());
    if (path.split(QLatin1Char('/')).contains(QLatin1String("Autosaved Spreadsheets")))
        return false;
    if (path.startsWith(standardizedPath(QDir::tempPath())))
        return false;
    return QFileInfo::exists(url.toLocalFile());
}

} // namespace

// --- start-screen items ---

QList<StartScreenItem> EntryOperations::libraryStartScreenItems() const
{
    QList<StartScreenItem> items;
    for (const ProjectSummary& project : m_store.projectLibrary().libraryProjects()) {
        StartScreenItem item;
        item.id = QStringLiteral("project-") + UuidText::format(project.id);
        item.title = project.name;
        // The machine is named in the Linux words the rest of the application uses.
        item.subtitle = QStringLiteral("Stored on this computer");
        item.access = StartScreenItem::Access::local;
        item.source = StartScreenItem::Source::project(project.id);
        items.append(item);
    }
    return items;
}

QList<StartScreenItem> EntryOperations::cloudStartScreenItems() const
{
    const QList<ZavovozCloudProjectSummary>& live = m_store.cloudIdentity().cloudProjects();
    bool cached = false;
    if (live.isEmpty()) {
        const std::optional<ZavovozCloudAccount> account = m_store.editGate().cloudAccessPolicy().account;
        const bool fullySetUp = account && account->onboardingComplete && !account->onboardingRequired
            && account->organizationName.has_value();
        if (fullySetUp)
            return {};
        cached = true;
    }
    const QList<ZavovozCloudProjectSummary>& projects = cached ? m_store.cloudIdentity().cachedCloudProjects() : live;
    const QHash<QUuid, CloudProjectSaveStatus>& statuses = m_store.cloudSession().cloudProjectSaveStatuses();
    QList<StartScreenItem> items;
    for (const ZavovozCloudProjectSummary& project : projects) {
        StartScreenItem item;
        item.id = QStringLiteral("zavovoz-cloud-") + UuidText::format(project.id);
        item.title = project.name;
        item.source = StartScreenItem::Source::zavovozCloud(project.id);
        if (cached) {
            item.subtitle = QStringLiteral("Sign in to open Cloud project");
            item.access = StartScreenItem::Access::cachedCloud;
        } else if (project.canManage) {
            item.subtitle = QStringLiteral("Cloud project");
            item.access = StartScreenItem::Access::owner;
        } else {
            item.subtitle = QStringLiteral("Shared with you");
            item.access = project.canEdit ? StartScreenItem::Access::editor : StartScreenItem::Access::viewer;
        }
        const auto status = statuses.constFind(project.id);
        if (status != statuses.cend())
            item.saveStatus = *status;
        items.append(item);
    }
    return items;
}

// --- the latest project and files handed to the application ---

void EntryOperations::openLatestProject(std::function<void(bool opened)> done)
{
    const auto answer = [&done](bool opened) {
        if (done)
            done(opened);
    };
    if (m_store.m_hasActiveDocument) {
        answer(false);
        return;
    }
    std::optional<QUuid> latest;
    try {
        latest = m_store.m_projectRepository.latestProjectID();
    } catch (const std::exception& failure) {
        Logging::error(
            "SpreadsheetStore", QStringLiteral("latest project unavailable: ") + ProjectRepository::errorText(failure));
        m_store.loadLibraryList();
        answer(false);
        return;
    }
    if (!latest) {
        answer(false);
        return;
    }
    m_store.opening().openProject(*latest, QStringLiteral("Opened latest project"), std::move(done));
}

void EntryOperations::openExternalFile(const QUrl& url)
{
    // One road for every file that becomes a project: read and written off the main thread,
    // by the destination rule, opened from the workbook read.
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.creation().importFileAsNewProject(url, [self, this, url](bool created) {
        if (!self || !created)
            return;
        RecentDocuments::noteRecentDocument(url);
        refreshRecentFiles();
    });
}

void EntryOperations::openExternalFiles(const QList<QUrl>& urls)
{
    m_pendingExternalFiles.append(urls);
    if (!m_followsCreationForPendingFiles) {
        m_followsCreationForPendingFiles = true;
        ProjectLibraryModel& library = m_store.projectLibrary();
        // Queued, so the next file starts after the step that ended the last one has finished.
        QObject::connect(
            &library, &ProjectLibraryModel::isProjectCreationInFlightChanged, &m_store,
            [this] { openNextExternalFile(); }, Qt::QueuedConnection);
        QObject::connect(
            &library, &ProjectLibraryModel::isProjectOpeningChanged, &m_store, [this] { openNextExternalFile(); },
            Qt::QueuedConnection);
        // A project whose shell is still being read counts as opening.
        QObject::connect(
            &library, &ProjectLibraryModel::openingProjectIDChanged, &m_store, [this] { openNextExternalFile(); },
            Qt::QueuedConnection);
    }
    openNextExternalFile();
}

void EntryOperations::openNextExternalFile()
{
    const ProjectLibraryModel& library = m_store.projectLibrary();
    if (m_pendingExternalFiles.isEmpty() || library.isProjectCreationInFlight() || library.isProjectOpening()
        || library.openingProjectID())
        return;
    openExternalFile(m_pendingExternalFiles.takeFirst());
}

// --- workspace navigation ---

void EntryOperations::navigateWorkspace(const std::optional<SpreadsheetWorkspaceSection>& section,
    const std::optional<QUuid>& automationID, bool selectAutomation)
{
    if (section && *section != m_store.gridSession().workspaceSection())
        m_store.gridSession().setWorkspaceSection(*section);
    if (!selectAutomation || automationID == m_store.gridSession().selectedAutomationID())
        return;
    m_store.gridSession().setSelectedAutomationID(automationID);
}

// --- quitting ---

void EntryOperations::prepareForTermination(std::function<void(bool)> done)
{
    auto answer = std::make_shared<std::function<void(bool)>>(done ? std::move(done) : [](bool) {});
    // Files handed over but not yet begun are not begun on the way out.
    m_pendingExternalFiles.clear();
    QPointer<SpreadsheetStore> self(&m_store);
    // The background flushes of cloud projects this window left come first: they hold work
    // the user no longer sees.
    m_store.cloudBridge().waitForBackgroundCloudFlushes([self, this, answer] {
        if (!self) {
            (*answer)(true);
            return;
        }
        waitForProjectCreation([self, this, answer] {
            if (!self) {
                (*answer)(true);
                return;
            }
            finishPrepareForTermination(*answer);
        });
    });
}

void EntryOperations::waitForProjectCreation(std::function<void()> then)
{
    ProjectLibraryModel& library = m_store.projectLibrary();
    if (!library.isProjectCreationInFlight()) {
        then();
        return;
    }
    // A project being made (an import's file read or its database written) is let finish:
    // the quit then saves and lists it like any other, instead of ending the process under
    // its writer.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(
        &library, &ProjectLibraryModel::isProjectCreationInFlightChanged, &m_store, [this, waiting, then] {
            if (m_store.projectLibrary().isProjectCreationInFlight())
                return;
            QObject::disconnect(*waiting);
            // One turn later, so the step that ended the creation has finished too.
            QTimer::singleShot(0, &m_store, then);
        });
}

void EntryOperations::finishPrepareForTermination(std::function<void(bool)> done)
{
    if (!m_store.m_hasActiveDocument) {
        done(true);
        return;
    }
    if (m_store.cloudSession().zavovozCloudConflictState()) {
        done(m_store.closing().saveLocalRecoveryCopy());
        return;
    }
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.saveProject([self, this, done] {
        if (!self) {
            done(true);
            return;
        }
        // A final save that left work unsaved refuses the quit: the window stays with its
        // document and the save path's alert, instead of the edits being lost on exit.
        if (hasUnsavedWorkAfterFinalSave()) {
            Logging::warning("SpreadsheetStore", QStringLiteral("quit refused: the final save did not finish"));
            done(false);
            return;
        }
        self->cloudBridge().releaseCloudEditLock();
        done(true);
    });
}

bool EntryOperations::hasUnsavedWorkAfterFinalSave() const
{
    // A document with neither a library entry nor a cloud project has nowhere the save could
    // have written it, so a refusal would only keep the user from ever quitting.
    if (!m_store.m_activeProjectID && !m_store.cloudSession().activeZavovozCloudProject())
        return false;
    return m_store.hasUnsavedWork();
}

// --- row and column insertion ---

QList<QPair<CellAddress, std::optional<Cell>>> EntryOperations::cellSnapshots(
    const QSet<CellAddress>& addresses, const SpreadsheetSheet& table)
{
    QList<QPair<CellAddress, std::optional<Cell>>> snapshots;
    snapshots.reserve(addresses.size());
    const auto& cells = table.cells();
    for (const CellAddress& address : addresses) {
        const auto cell = cells.constFind(address);
        snapshots.append({ address, cell == cells.cend() ? std::nullopt : std::optional<Cell>(*cell) });
    }
    return snapshots;
}

// --- recent files ---

void EntryOperations::refreshRecentFiles()
{
    if (!m_store.m_startScreenRecentsEnabled) {
        m_store.projectLibrary().setRecentFiles({});
        return;
    }
    QList<QUrl> taken;
    for (const QUrl& url : RecentDocuments::recentDocumentURLs()) {
        if (taken.size() == recentFilesLimit)
            break;
        if (isRecognisedRecentFile(url) && !taken.contains(url))
            taken.append(url);
    }
    m_store.projectLibrary().setRecentFiles(taken);
}

} // namespace zavovoz
