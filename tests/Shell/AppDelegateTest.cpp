// The delegate inside the test process: where files and links go, the window stores and
// their order, the activation refresh and the quit sequence over real stores on a real library.

#include "DelegateTestSupport.h"
#include "EventLoopWait.h"
#include "SaveQueueFixture.h"

#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Shell/AppDelegate.h"
#include "Shell/ProjectWindow.h"
#include "StartScreen/OnboardingCompletion.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Core/StartScreenItem.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Services/LocalModelServices.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace zavovoz::testing {
namespace {

// What a store asked of the cloud side.
class RecordingBridge final : public CloudBridge {
public:
    void refreshCloudAccount() override { ++accountRefreshes; }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode, const std::optional<QString>& intent) override
    {
        signInIntents.append(intent);
    }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    void refreshActiveCloudProject(CloudProjectRefresh) override { ++activeProjectRefreshes; }
    void handleCloudRefreshLink(const QUrl& url) override { refreshLinks.append(url); }

    int accountRefreshes = 0;
    int activeProjectRefreshes = 0;
    QList<std::optional<QString>> signInIntents;
    QList<QUrl> refreshLinks;
};

// How often the system model's availability was read again.
class CountingModelServices final : public NoLocalModelServices {
public:
    void refreshAppleIntelligenceAvailability() override { ++availabilityRefreshes; }

    int availabilityRefreshes = 0;
};

RecordingBridge& bridgeOf(SpreadsheetStore* store) { return dynamic_cast<RecordingBridge&>(store->cloudBridge()); }

class AppDelegateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process-wide library lives as long as the process, so its folder does too.
        static QTemporaryDir appData;
        AppDataDirectory::setOverridePath(appData.path());
    }

    void TearDown() override { delegate.reset(); }

    AppDelegate& makeDelegate(const QStringList& arguments = {})
    {
        StoreServices services;
        services.cloudSignIn = signIn;
        services.modelInstaller = modelServices;
        services.makeCloudBridge = [](StoreContext&) { return std::make_unique<RecordingBridge>(); };
        services.makeProjectAutosaveWriter = [this](const QString& path) {
            if (realWriters)
                return std::make_unique<ProjectAutosaveWriter>(path);
            auto writer = std::make_unique<ControlledWriter>(path);
            writer->mode = writerMode;
            writers.append(writer.get());
            return std::unique_ptr<ProjectAutosaveWriter>(std::move(writer));
        };
        delegate = std::make_unique<AppDelegate>(arguments, services);
        return *delegate;
    }

    // A window on the start screen whose store holds an unsaved edit of a new project.
    ProjectWindow* windowWithUnsavedEdit()
    {
        ProjectWindow* window = delegate->openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
        giveUnsavedEdit(*delegate, window->store());
        return window;
    }

    QString writeCSV(const QString& name)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Amount\nAda,3\n");
        return path;
    }

    std::shared_ptr<FakeSignIn> signIn = std::make_shared<FakeSignIn>();
    std::shared_ptr<CountingModelServices> modelServices = std::make_shared<CountingModelServices>();
    ControlledWriter::Mode writerMode = ControlledWriter::Mode::succeed;
    // Stores made from now on write their project files for real.
    bool realWriters = false;
    QList<ControlledWriter*> writers;
    TemporaryFolder files;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, AFileBeforeAnyWindowWaitsForTheFirstWindowAndALaterOneReplacesIt)
{
    signIn->configured = signIn->signedIn = false;
    AppDelegate& app = makeDelegate();
    app.cloudIdentity().setHasLoadedInitialCloudData(true);
    const QString first = writeCSV(QStringLiteral("first.csv"));
    const QString second = writeCSV(QStringLiteral("Second Sales.csv"));
    EXPECT_FALSE(app.openFiles({}));
    app.openFile(first);
    EXPECT_EQ(app.pendingOpenURL(), QUrl::fromLocalFile(first));
    // Of several paths only the first counts.
    EXPECT_TRUE(app.openFiles({ second, first, first }));
    EXPECT_EQ(app.pendingOpenURL(), QUrl::fromLocalFile(second));

    ProjectWindow* window = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::latest);
    ASSERT_TRUE(waitUntil([&] { return window->didOpenInitialProject(); }));
    EXPECT_FALSE(app.pendingOpenURL());
    // The window imported the pending file instead of reopening the latest project.
    ASSERT_TRUE(waitUntil([&] { return window->store().documentTitle() == QStringLiteral("Second Sales"); }, 20000))
        << window->store().documentTitle().toStdString();
}

TEST_F(AppDelegateTest, TheChosenAppearanceIsRestoredAtStartExceptInAnAutomatedLaunch)
{
    const QString key = QString::fromLatin1(Appearance::settingsKey);
    QSettings().setValue(key, QStringLiteral("dark"));
    Appearance::instance().setMode(AppearanceMode::light);
    makeDelegate({ QStringLiteral("--zavovoz-verification-root"), files.filePath(QStringLiteral("verification")) });
    EXPECT_EQ(Appearance::instance().mode(), AppearanceMode::light);
    delegate.reset();
    makeDelegate();
    EXPECT_EQ(Appearance::instance().mode(), AppearanceMode::dark);
    QSettings().remove(key);
    Appearance::instance().setMode(AppearanceMode::light);
}

TEST_F(AppDelegateTest, AVerificationRootIgnoresOpenedFiles)
{
    TemporaryFolder root;
    AppDelegate& app = makeDelegate({ QStringLiteral("--zavovoz-verification-root"), root.path() });
    EXPECT_TRUE(app.openFile(writeCSV(QStringLiteral("a.csv"))));
    EXPECT_TRUE(app.openFiles({ writeCSV(QStringLiteral("b.csv")) }));
    app.openURLs({ QUrl::fromLocalFile(writeCSV(QStringLiteral("c.csv"))) });
    ASSERT_TRUE(waitUntil([&] { return signIn->redirects.size() == 1; }));
    EXPECT_FALSE(app.pendingOpenURL());
    EXPECT_EQ(app.projectRepository().libraryPath(), root.filePath(QStringLiteral("Library/library.db")));
}

TEST_F(AppDelegateTest, TheStartRemovesTheFolderOfACreationThatDiedWithItsProcess)
{
    TemporaryFolder root;
    const QString projects = root.filePath(QStringLiteral("Projects"));
    const QString dead = UuidText::format(QUuid::createUuid());
    ASSERT_TRUE(QDir().mkpath(projects + QStringLiteral("/") + dead));
    for (const QString& name :
        { QStringLiteral(".") + dead + QStringLiteral(".creating"), dead + QStringLiteral("/project.db") }) {
        QFile file(projects + QStringLiteral("/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    AppDelegate& app = makeDelegate({ QStringLiteral("--zavovoz-verification-root"), root.path() });
    EXPECT_EQ(app.projectRepository().projectsDirectory(), projects);
    EXPECT_TRUE(QDir(projects).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(AppDelegateTest, TheStartRemovesTheFolderOfAProjectDeletedBeforeItsFilesWent)
{
    TemporaryFolder root;
    QString deletedFolder;
    QString keptFolder;
    QUuid deleted;
    {
        ProjectRepository library(
            ProjectRepository::Location::libraryFile, root.filePath(QStringLiteral("Library/library.db")));
        deleted = library.createBlankProject();
        const QUuid kept = library.createBlankProject();
        deletedFolder = QFileInfo(library.projectLocation(deleted).dbPath).absolutePath();
        keptFolder = QFileInfo(library.projectLocation(kept).dbPath).absolutePath();
        // Marked deleted; the process that did it ended before the folder went.
        library.deleteProject(deleted);
    }
    ASSERT_TRUE(QFileInfo::exists(deletedFolder));
    AppDelegate& app = makeDelegate({ QStringLiteral("--zavovoz-verification-root"), root.path() });
    EXPECT_FALSE(QFileInfo::exists(deletedFolder));
    EXPECT_TRUE(QFileInfo::exists(keptFolder));
    EXPECT_EQ(app.projectRepository().listProjects().size(), 1);
    // The row keeps its mark.
    EXPECT_TRUE(app.projectRepository().readLibrary([&](SqliteConnection& connection) {
        return connection.queryFirst(QStringLiteral("SELECT 1 FROM projects WHERE id = ? AND deleted_at IS NOT NULL"),
            { SqlValue::uuid(deleted) }, [](const SqliteRow&) {});
    }));
}

TEST_F(AppDelegateTest, AProjectAWindowHoldsOpensInThatWindowWhicheverRoadAsksAndTheFileGetsItsEditsOnly)
{
    TemporaryFolder root;
    realWriters = true;
    signIn->configured = signIn->signedIn = false;
    AppDelegate& app = makeDelegate({ QStringLiteral("--zavovoz-verification-root"), root.path() });
    app.cloudIdentity().setHasLoadedInitialCloudData(true);
    // Amounts 10, 20 and 30 and their total.
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Item")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Amount")));
    for (qint64 row = 2; row <= 4; ++row) {
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(row)));
        cells.insert(CellAddress(row, 2), Cell::fromRawValue(QString::number((row - 1) * 10)));
    }
    cells.insert(CellAddress(5, 1), Cell::fromRawValue(QStringLiteral("Total")));
    cells.insert(CellAddress(5, 2), Cell::fromRawValue(QStringLiteral("=SUM(B2:B4)")));
    SpreadsheetSheet table(QUuid::createUuid(), QStringLiteral("Costs"), cells, 5, 2, {},
        { { 2, SheetColumnType::number } }, {}, {}, {}, true, {}, std::nullopt);
    table.ensureStableIdentifiers();
    const QUuid project
        = app.projectRepository().createProject(Workbook(1, QStringLiteral("Costs"), { table }, 0, {}, {}));

    ProjectWindow* holder = app.openProjectWindow(project, AppDelegate::InitialProject::startScreen);
    ASSERT_TRUE(waitUntil([&] {
        SpreadsheetStore& shown = holder->store();
        return shown.activeProjectID() == project && !shown.isFullWorkbookLoading()
            && shown.workbook().activeSheet().recordsLoaded();
    }));
    const auto windowsHolding = [&] {
        QList<SpreadsheetStore*> holding;
        for (SpreadsheetStore* store : app.registeredWindowStores())
            if (store->hasActiveDocument() && store->activeProjectID() == project)
                holding.append(store);
        return holding;
    };
    StartScreenItem row;
    row.source = StartScreenItem::Source::project(project);
    // Each road asks from another window, then the edit goes to the window showing the project.
    const struct Road {
        const char* name;
        std::function<ProjectWindow*()> open;
        qint64 editedRow;
        QString amount;
    } roads[] = {
        { "start screen row",
            [&] {
                ProjectWindow* other = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
                waitUntil([&] { return other->didOpenInitialProject(); });
                other->store().openStartScreenItem(row);
                return other;
            },
            2, QStringLiteral("50") },
        { "latest project",
            [&] {
                ProjectWindow* other = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::latest);
                waitUntil([&] { return other->didOpenInitialProject(); });
                return other;
            },
            3, QStringLiteral("60") },
        { "window of the project",
            [&] { return app.openProjectWindow(project, AppDelegate::InitialProject::startScreen); }, 4,
            QStringLiteral("70") },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        holder->store().setStatusText(QStringLiteral("Idle"));
        ProjectWindow* asked = road.open();
        runEventLoop(50);
        if (asked != holder) {
            EXPECT_FALSE(asked->store().hasActiveDocument());
        }
        ASSERT_EQ(windowsHolding(), QList<SpreadsheetStore*>({ &holder->store() }));
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == holder; }));
        holder->store().editing().setTableCellValue(road.amount, TableCell(TableRow(road.editedRow), 2));
    }
    bool saved = false;
    holder->store().saveProject([&] { saved = true; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    const ProjectRepository reader(ProjectRepository::Location::libraryFile, app.projectRepository().libraryPath());
    const SpreadsheetSheet stored = reader.loadWorkbook(project).activeSheet();
    EXPECT_EQ(stored.rawValue(2, 2), QStringLiteral("50"));
    EXPECT_EQ(stored.rawValue(3, 2), QStringLiteral("60"));
    EXPECT_EQ(stored.rawValue(4, 2), QStringLiteral("70"));
    EXPECT_EQ(stored.displayValue(5, 2), QStringLiteral("180"));
}

TEST_F(AppDelegateTest, AWindowShowsOneUpdateButtonOnTheStartScreenAndInTheWorkspace)
{
    signIn->configured = signIn->signedIn = false;
    {
        QSettings settings;
        setHasCompletedOnboarding(settings, true);
    }
    AppDelegate& app = makeDelegate();
    app.cloudIdentity().setHasLoadedInitialCloudData(true);
    const auto shownButtons = [](QWidget* window) {
        int shown = 0;
        for (QWidget* button : window->findChildren<QWidget*>(QStringLiteral("update-titlebar-button")))
            shown += button->isVisible() ? 1 : 0;
        return shown;
    };
    ProjectWindow* start = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    EXPECT_EQ(shownButtons(start), 0);
    app.updateController().didFindValidUpdate(QStringLiteral("2.0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownButtons(start), 1);

    const QUuid project = app.projectRepository().createBlankProject();
    ProjectWindow* workspace = app.openProjectWindow(project, AppDelegate::InitialProject::startScreen);
    ASSERT_TRUE(waitUntil([&] {
        return workspace->store().activeProjectID() == project && !workspace->store().isFullWorkbookLoading();
    }));
    ASSERT_TRUE(waitUntil([&] { return workspace->findChild<QWidget*>(QStringLiteral("top-bar-trailing")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownButtons(workspace), 1);
    QSettings().remove(QString::fromLatin1(hasCompletedOnboardingKey));
}

TEST_F(AppDelegateTest, WindowStoresAreKeptInRegistrationOrderAndLeaveWithTheirWindow)
{
    signIn->configured = signIn->signedIn = false;
    AppDelegate& app = makeDelegate();
    app.cloudIdentity().setHasLoadedInitialCloudData(true);
    ProjectWindow* first = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    ProjectWindow* second = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    app.registerWindowStore(&first->store());
    app.registerWindowStore(&app.settingsStore());
    EXPECT_EQ(app.registeredWindowStores(), QList<SpreadsheetStore*>({ &first->store(), &second->store() }));
    EXPECT_EQ(app.allStores().last(), &app.settingsStore());
    EXPECT_EQ(first->minimumSize(), QSize(1080, 720));
    EXPECT_EQ(first->size(), QSize(1180, 760));

    // Files go straight to the last window store once there is one.
    app.openFile(writeCSV(QStringLiteral("Direct.csv")));
    EXPECT_FALSE(app.pendingOpenURL());
    ASSERT_TRUE(waitUntil([&] { return second->store().documentTitle() == QStringLiteral("Direct"); }, 20000));

    delete first;
    EXPECT_EQ(app.registeredWindowStores(), QList<SpreadsheetStore*>({ &second->store() }));
}

TEST_F(AppDelegateTest, AShareIntentFromALinkReachesOnlyAStoreThatLeftAShareWaiting)
{
    AppDelegate& app = makeDelegate();
    ProjectWindow* first = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    ProjectWindow* second = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    storeContext(first->store()).setHasActiveDocument(true);
    const QUrl share(QStringLiteral("zavovoz://cloud-refresh?next=share-active-project"));

    EXPECT_EQ(app.cloudLinkTargetStore(share), &first->store());
    // Each store asked for its account once when it was made.
    const int before = bridgeOf(&first->store()).accountRefreshes;
    app.openURLs({ share });
    // Nobody asked for this share: the refresh happens, the move does not.
    ASSERT_EQ(bridgeOf(&first->store()).refreshLinks.size(), 1);
    EXPECT_EQ(bridgeOf(&first->store()).refreshLinks[0], QUrl(QStringLiteral("zavovoz://cloud-refresh")));
    EXPECT_EQ(bridgeOf(&first->store()).accountRefreshes, before);
    EXPECT_EQ(bridgeOf(&second->store()).accountRefreshes, before + 1);
    EXPECT_EQ(bridgeOf(&app.settingsStore()).accountRefreshes, before + 1);

    first->store().cloudSession().setIsShareResumePending(true);
    app.openURLs({ share, QUrl(QStringLiteral("zavovoz://cloud-refresh")) });
    ASSERT_EQ(bridgeOf(&first->store()).refreshLinks.size(), 2);
    EXPECT_EQ(bridgeOf(&first->store()).refreshLinks[1], share);

    // Sign-in links: the share intent only with a waiting share, and the last window otherwise.
    app.openURLs({ QUrl(QStringLiteral("zavovoz://cloud-auth?next=share-active-project")) });
    app.openURLs({ QUrl(QStringLiteral("zavovoz://cloud-auth")) });
    app.openURLs({ QUrl(QStringLiteral("zavovoz://cloud-auth?next=migrate-library")) });
    EXPECT_EQ(bridgeOf(&first->store()).signInIntents,
        QList<std::optional<QString>>({ QStringLiteral("share-active-project") }));
    EXPECT_EQ(bridgeOf(&second->store()).signInIntents,
        QList<std::optional<QString>>({ std::nullopt, QStringLiteral("migrate-library") }));

    // A window's own routing follows the same rule.
    storeContext(second->store()).setHasActiveDocument(true);
    second->handleOpenURL(share);
    EXPECT_EQ(bridgeOf(&second->store()).refreshLinks.last(), QUrl(QStringLiteral("zavovoz://cloud-refresh")));
}

TEST_F(AppDelegateTest, ASignInLinkWithoutWindowsGoesToTheSettingsStore)
{
    AppDelegate& app = makeDelegate();
    app.openURLs({ QUrl(QStringLiteral("zavovoz://cloud-auth")) });
    EXPECT_EQ(bridgeOf(&app.settingsStore()).signInIntents, QList<std::optional<QString>>({ std::nullopt }));
}

TEST_F(AppDelegateTest, OtherURLsAreOfferedToTheIdentityClientAndOtherwiseOpenedAsFiles)
{
    AppDelegate& app = makeDelegate();
    signIn->isOwnRedirect = true;
    const int before = bridgeOf(&app.settingsStore()).accountRefreshes;
    app.openURLs({ QUrl(QStringLiteral("zavovoz://clerk-auth?code=1")) });
    ASSERT_TRUE(waitUntil([&] { return bridgeOf(&app.settingsStore()).accountRefreshes == before + 1; }));
    EXPECT_FALSE(app.pendingOpenURL());

    signIn->isOwnRedirect = false;
    const QUrl file = QUrl::fromLocalFile(writeCSV(QStringLiteral("x.csv")));
    app.openURLs({ file });
    ASSERT_TRUE(waitUntil([&] { return app.pendingOpenURL() == file; }));
    EXPECT_EQ(signIn->redirects.size(), 2);
}

struct ActivationCase {
    const char* name;
    std::optional<qint64> lastRefreshSecondsAgo;
    int expectedAccountRefreshes;
};

TEST_F(AppDelegateTest, ActivationRefreshesTheAccountOnlyAfterFifteenSeconds)
{
    AppDelegate& app = makeDelegate();
    const ActivationCase cases[] = {
        { "never refreshed", std::nullopt, 1 },
        { "5 s ago", 5, 0 },
        { "15 s ago", 15, 1 },
        { "a minute ago", 60, 1 },
        { "in the future", -30, 0 },
    };
    // A loaded account state keeps the time rule in force.
    for (const ActivationCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        RecordingBridge& bridge = bridgeOf(&app.settingsStore());
        bridge.accountRefreshes = 0;
        bridge.activeProjectRefreshes = 0;
        app.cloudIdentity().setHasLoadedInitialCloudData(true);
        app.cloudIdentity().lastCloudAccountRefreshAt = testCase.lastRefreshSecondsAgo
            ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc().addSecs(-*testCase.lastRefreshSecondsAgo))
            : std::nullopt;
        app.applicationDidBecomeActive();
        EXPECT_EQ(bridge.accountRefreshes, testCase.expectedAccountRefreshes);
        EXPECT_EQ(bridge.activeProjectRefreshes, 1);
    }
    signIn->signedIn = false;
    app.cloudIdentity().lastCloudAccountRefreshAt.reset();
    app.applicationDidBecomeActive();
    EXPECT_EQ(bridgeOf(&app.settingsStore()).activeProjectRefreshes, 2);
    // Every activation, signed in or not, reads the system model's availability again.
    EXPECT_EQ(modelServices->availabilityRefreshes, int(std::size(cases)) + 1);
}

TEST_F(AppDelegateTest, AStoreWhoseFinalSaveFailsCancelsTheQuitAndTheNextQuitAsksAgain)
{
    writerMode = ControlledWriter::Mode::fail;
    AppDelegate& app = makeDelegate();
    ProjectWindow* window = windowWithUnsavedEdit();
    QSignalSpy approved(&app, &AppDelegate::terminationApproved);
    std::optional<bool> answer;
    app.requestQuit([&](bool terminating) { answer = terminating; });
    EXPECT_TRUE(app.isTerminatingAfterLocalAIShutdown());
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(app.isTerminatingAfterLocalAIShutdown());
    EXPECT_EQ(approved.count(), 0);
    EXPECT_TRUE(window->store().isDirty());

    // Once the disk takes the save again the next quit goes through.
    for (ControlledWriter* writer : writers)
        writer->mode = ControlledWriter::Mode::succeed;
    answer.reset();
    app.requestQuit([&](bool terminating) { answer = terminating; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(approved.count(), 1);
}

TEST_F(AppDelegateTest, ASecondQuitWhileTheSavesFlushWaitsForThem)
{
    writerMode = ControlledWriter::Mode::block;
    AppDelegate& app = makeDelegate();
    ProjectWindow* window = windowWithUnsavedEdit();
    ControlledWriter* writer = writers.last();
    QSignalSpy approved(&app, &AppDelegate::terminationApproved);
    QList<bool> answers;
    app.requestQuit([&](bool terminating) { answers.append(terminating); });
    ASSERT_TRUE(waitUntil([&] { return !writer->calls.isEmpty(); }));
    app.requestQuit([&](bool terminating) { answers.append(terminating); });
    runEventLoop(50);
    // Neither request ends anything while the save is still on its way.
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(approved.count(), 0);

    writer->mode = ControlledWriter::Mode::succeed;
    writer->succeed();
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, QList<bool>({ true, true }));
    EXPECT_EQ(approved.count(), 1);
    EXPECT_FALSE(window->store().isDirty());
    // After the approval a further request ends at once.
    bool late = false;
    app.requestQuit([&](bool terminating) { late = terminating; });
    EXPECT_TRUE(late);
}

TEST_F(AppDelegateTest, AWindowClosedWhileTheQuitFlushesSavesItsOwnEditsBeforeItGoes)
{
    writerMode = ControlledWriter::Mode::block;
    AppDelegate& app = makeDelegate();
    windowWithUnsavedEdit();
    ControlledWriter* firstWriter = writers.last();
    realWriters = true;
    QPointer<ProjectWindow> second = windowWithUnsavedEdit();
    ASSERT_TRUE(second->store().activeProjectID().has_value());
    const QUuid secondProject = *second->store().activeProjectID();

    std::optional<bool> answer;
    app.requestQuit([&](bool terminating) { answer = terminating; });
    ASSERT_TRUE(waitUntil([&] { return !firstWriter->calls.isEmpty(); }));
    // The first window's final save is still on its way when the second window is closed.
    second->close();
    ASSERT_TRUE(waitUntil([&] { return second.isNull(); }, 20000));
    firstWriter->fail();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    // The quit was refused, and the closed window's edit is in its project file.
    const Workbook saved = app.projectRepository().openProject(secondProject);
    EXPECT_EQ(saved.activeSheet().cells().value(CellAddress(2, 1)).rawValue, QStringLiteral("unsaved"));
}

} // namespace
} // namespace zavovoz::testing
