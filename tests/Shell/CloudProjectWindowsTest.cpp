// Windows of one run on one cloud account, with the real cloud bridge on a fake of the
// service on 127.0.0.1: what a window that holds a cloud project shows when another window's
// start screen deletes that project, and where a cloud edit is when a window leaves its project.

#include "DelegateTestSupport.h"
#include "EventLoopWait.h"
#include "ScriptedFilePanels.h"

#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Shell/AppDelegate.h"
#include "Shell/ProjectWindow.h"
#include "StartScreen/SavedSpreadsheetRow.h"
#include "StartScreen/SavedSpreadsheetsList.h"
#include "Store/Cloud/CloudDiskQueue.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "TestSupport/FakeCloudProjectService.h"
#include "TestSupport/TemporaryFolder.h"
#include "Toasts/SheetToastStack.h"
#include "Workspace/MainWindowView.h"
#include "Workspace/Title/ProjectTitleOverlay.h"
#include "Workspace/Title/ProjectToolbarTitleControl.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

// Fixture for tests that drive real windows against a fake service. A test first lists a project
// with addListedProject, then calls makeDelegate, then opens windows with startScreenWindow, which
// dereferences the delegate. Each test has its own service, cloud folder and delegate, while the
// project library is shared by the whole suite.
class CloudProjectWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process-wide library lives as long as the process, so its folder does too.
        static QTemporaryDir appData;
        // Set before a test builds a delegate and not put back, so recovery copies made by one
        // test are still listed in the next. A test that compares the exact list of copies needs a
        // project name of its own, as "Shared" is here.
        AppDataDirectory::setOverridePath(appData.path());
    }
    void SetUp() override
    {
        // makeDelegate puts no address into the bridge's options, so the variable carries the
        // fake's address and has to be set before a delegate exists.
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", service.baseURL().toString().toUtf8());
        const QJsonObject user { { QStringLiteral("email"), QStringLiteral("me@example.com") },
            { QStringLiteral("displayName"), QStringLiteral("Me") }, { QStringLiteral("onboardingComplete"), true },
            { QStringLiteral("onboardingRequired"), false } };
        service.succeed("GET", QStringLiteral("/api/v1/bootstrap"),
            QJsonObject { { QStringLiteral("user"), user },
                { QStringLiteral("organization"),
                    QJsonObject {
                        { QStringLiteral("name"), QStringLiteral("Acme") }, { QStringLiteral("isAdmin"), true } } } });
    }
    void TearDown() override
    {
        // The windows and their bridges go while the variable is still set and the service is
        // still alive.
        delegate.reset();
        qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
    }

    // A project of the service that the account lists, owned by the signed-in user.
    QUuid addListedProject(const QString& name)
    {
        const QUuid id = service.addProject(name, tasksWorkbook());
        // The fake's own record of the project and the listing it answers with are separate data,
        // so the owner's rights are written to both.
        service.project(id).summary.canManage = true;
        service.project(id).summary.role = QStringLiteral("owner");
        listed.append(QJsonObject { { QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper() },
            { QStringLiteral("name"), name }, { QStringLiteral("role"), QStringLiteral("owner") },
            { QStringLiteral("canEdit"), true }, { QStringLiteral("canManage"), true },
            { QStringLiteral("latestVersion"), 1 }, { QStringLiteral("updatedAt"), qint64(1'700'000'000'000) } });
        // Registers the whole accumulated array again, so an added project joins the earlier ones
        // in the answer. In the test of the roads the array grows with each pass: by the tenth
        // road it holds ten projects named "Roadmap" and one named "Other", which is why projects
        // are told apart by id.
        service.succeed(
            "GET", QStringLiteral("/api/v1/projects"), QJsonObject { { QStringLiteral("projects"), listed } });
        return id;
    }
    AppDelegate& makeDelegate()
    {
        StoreServices services;
        services.cloudSignIn = std::make_shared<FakeSignIn>();
        services.filePanels = filePanels;
        ZavovozCloudBridge::Options options;
        options.client.tokens = std::make_shared<FakeCloudSessionTokens>();
        // editKept reads the kept background saves below this same folder, so the two paths have
        // to change together.
        options.appDataFolder = appData.filePath(QStringLiteral("AppData"));
        services.makeCloudBridge = ZavovozCloudBridge::factory(options);
        delegate = std::make_unique<AppDelegate>(QStringList {}, services);
        return *delegate;
    }
    ProjectWindow* startScreenWindow()
    {
        ProjectWindow* window = delegate->openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
        window->mainView().prepareForAutomatedLaunch();
        return window;
    }
    // The row of the cloud project `id` on the window's start screen, once the list shows it.
    static SavedSpreadsheetRow* startScreenRow(ProjectWindow& window, const QUuid& id)
    {
        // Stays null if ten seconds pass without a match, so callers check the result before using
        // it. The rows are searched afresh on each poll because they appear only after the
        // service's listing has been answered.
        SavedSpreadsheetRow* found = nullptr;
        waitUntil(
            [&] {
                if (window.mainView().route() != MainWindowRoute::startScreen)
                    return false;
                for (auto* row : window.mainView().screen()->findChildren<SavedSpreadsheetRow*>()) {
                    if (row->item().source.kind == StartScreenItem::Source::Kind::zavovozCloud
                        && row->item().source.id == id)
                        found = row;
                }
                return found != nullptr;
            },
            10'000);
        return found;
    }
    // A table "Tasks" with the fields Name and Notes and one record "Plan".
    static Workbook tasksWorkbook()
    {
        SpreadsheetSheet table;
        table.setName(QStringLiteral("Tasks"));
        table.setUsesHeaderRow(true);
        table.setColumnCountHint(2);
        table.setFieldName(1, QStringLiteral("Name"));
        table.setFieldName(2, QStringLiteral("Notes"));
        // The key is row, then column. Row 1 is the header, so the record "Plan" is row 2 and its
        // empty Notes field is the cell (2, 2), the one the tests edit and look for.
        table.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(QStringLiteral("Plan")));
        table.setRowCountHint(2);
        table.normalizeViews();
        Workbook workbook;
        workbook.setSheets({ table });
        // Goes through JSON so that the service starts with a workbook as it is after loading, the
        // way editKept reads a kept save back.
        return Workbook::fromJson(workbook.toJson());
    }
    QStringList recoveryCopyCells(const QString& name) const
    {
        QStringList cells;
        // Reads the repository rather than a window's list, so a copy counts as soon as it is
        // stored. Each copy adds one entry, so comparing the returned list with an expected one
        // checks the number of copies as well as their text.
        for (const ProjectSummary& project : delegate->projectRepository().listProjects()) {
            if (project.name.startsWith(name + QStringLiteral(" Recovery Copy ")))
                cells.append(delegate->projectRepository().loadWorkbook(project.id).activeSheet().rawValue(2, 2));
        }
        return cells;
    }

    // Where the cell (2, 2) of the cloud project `id` is `text` on this computer or at the
    // service: the service's snapshot or a patch it took, the project's kept background save,
    // or a recovery copy in the library.
    bool editKept(const QUuid& id, const QString& name, const QString& text)
    {
        if (service.project(id).snapshot.activeSheet().rawValue(2, 2) == text)
            return true;
        // The search runs over the patch's JSON bytes. A text with a double quote or a backslash
        // would be escaped there and missed, so edits looked up this way must avoid both.
        for (const QJsonArray& patch : service.acceptedPatches(id)) {
            if (QJsonDocument(patch).toJson().contains(text.toUtf8()))
                return true;
        }
        // The file is named by the id in upper case without braces, the same form addListedProject
        // gives the listing. A missing file is no error and leaves the recovery copies to be
        // checked.
        QFile kept(appData.filePath(QStringLiteral("AppData/Cloud/PendingFlushes/"))
            + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"));
        if (kept.open(QIODevice::ReadOnly)) {
            const QJsonObject flush = QJsonDocument::fromJson(kept.readAll()).object();
            // A half-written file fails to parse and yields an empty object, which has no
            // workbook, so it does not count as kept.
            if (flush.value(QStringLiteral("workbook")).isObject()
                && Workbook::fromJson(flush.value(QStringLiteral("workbook"))).activeSheet().rawValue(2, 2) == text)
                return true;
        }
        return recoveryCopyCells(name).contains(text);
    }

    FakeCloudProjectService service;
    std::shared_ptr<ScriptedFilePanels> filePanels = std::make_shared<ScriptedFilePanels>();
    QJsonArray listed;
    TemporaryFolder appData;
    std::unique_ptr<AppDelegate> delegate;
};

// Two windows of one delegate: the holder has the project open with an unsent edit, and the
// deleter removes it through the real row, trash button and confirmation. The holder must have
// reacted by the time the deleter reports success, so nothing waits between that report and the
// checks on the holder.
TEST_F(CloudProjectWindowsTest, AProjectDeletedFromAnotherWindowsStartScreenIsLetGoWithItsUnsentEditsKept)
{
    const QUuid id = addListedProject(QStringLiteral("Shared"));
    makeDelegate();
    ProjectWindow* holder = startScreenWindow();
    SpreadsheetStore& held = holder->store();
    held.cloudBridge().openCloudProject(id);
    ASSERT_TRUE(waitUntil(
        [&] {
            // Opening runs in the background. The right id alone is not enough: an edit should
            // wait until the opening has ended and the workspace is showing.
            const auto& open = held.cloudSession().activeZavovozCloudProject();
            return open && open->id == id && !held.projectLibrary().isProjectOpening()
                && holder->mainView().route() == MainWindowRoute::workspace;
        },
        10'000))
        << held.statusText().toStdString();
    held.editing().setCellValue(QStringLiteral("not sent yet"), ViewCell(2, 2));
    // The first edit asks for the edit lock in the background. Once that has settled, a store that
    // is still dirty shows that the edit was taken but not yet sent.
    ASSERT_TRUE(waitUntil([&] { return !held.cloudSession().isCloudEditLockAcquiring(); }, 10'000));
    ASSERT_TRUE(held.isDirty());

    // The second window, on its start screen, deletes the project.
    ProjectWindow* deleter = startScreenWindow();
    SavedSpreadsheetRow* row = startScreenRow(*deleter, id);
    ASSERT_NE(row, nullptr);
    // No real pointer moves in the test, so the row is told directly that it is hovered; its trash
    // button must be visible before it can be clicked.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(row, &enter);
    auto* trash = row->findChild<QWidget*>(QStringLiteral("start-screen-delete-project-") + row->item().id);
    ASSERT_NE(trash, nullptr);
    ASSERT_TRUE(trash->isVisible());
    QTest::mouseClick(trash, Qt::LeftButton);
    // Looked up straight after the click, with no wait, so the confirmation has to open without
    // blocking the click in an event loop of its own.
    auto* box = deleter->findChild<QMessageBox*>(QLatin1String(SavedSpreadsheetsList::deleteConfirmationIdentifier));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(
        box->findChild<QPushButton*>(QStringLiteral("start-screen-delete-project-confirm")), Qt::LeftButton);
    // The person waits for the deleting window's answer.
    ASSERT_TRUE(waitUntil([&] { return deleter->store().statusText() == "Deleted cloud project"; }, 10'000));

    // Right then the holding window has let the project go and says so.
    EXPECT_EQ(holder->mainView().route(), MainWindowRoute::startScreen);
    EXPECT_FALSE(held.hasActiveDocument());
    EXPECT_FALSE(held.cloudSession().activeZavovozCloudProject());
    EXPECT_EQ(held.statusText(), QStringLiteral("Deleted cloud project"));
    SheetToastView* toast = holder->mainView().toasts()->cloudToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->messageLabel()->text(), QStringLiteral("Deleted cloud project"));
    EXPECT_FALSE(held.alertMessage());
    // Its unsent edit is a local project, which both start screens list.
    EXPECT_EQ(recoveryCopyCells(QStringLiteral("Shared")), QStringList { QStringLiteral("not sent yet") });
    // A copy in the repository does not prove that a window knows of it, so the list is read
    // through each window's own store.
    for (ProjectWindow* window : { holder, deleter }) {
        const QList<ProjectSummary>& library = window->store().projectLibrary().libraryProjects();
        EXPECT_TRUE(std::any_of(library.begin(), library.end(), [](const ProjectSummary& project) {
            return project.name.startsWith(QStringLiteral("Shared Recovery Copy "));
        }));
    }

    // Nothing more goes to the project, and the holding window takes no edit of it.
    held.editing().setCellValue(QStringLiteral("late"), ViewCell(2, 2));
    EXPECT_FALSE(held.isDirty());
    // Called by hand so that the check does not depend on when a timer would have fired.
    held.cloudBridge().autosaveActiveCloudProject();
    // The condition is never met, so this just runs the event loop for 200 ms, time for a wrongly
    // sent request to reach the fake before the requests are examined.
    waitUntil([] { return false; }, 200);
    const QString path = FakeCloudProjectService::projectPath(id);
    EXPECT_TRUE(service.requestsTo(path + QStringLiteral("/changes")).isEmpty());
    EXPECT_TRUE(service.requestsTo(path + QStringLiteral("/snapshot")).isEmpty());
    EXPECT_FALSE(held.alertMessage());
}

// Takes each road out of a freshly opened project with a fresh edit and notes, at the first sign
// that the window has left, whether editKept finds that edit. Where the disk is held, it also
// checks that the window stays on the project until the disk is released.
TEST_F(CloudProjectWindowsTest, EveryRoadOutOfACloudProjectLeavesItOnlyOnceItsLastEditIsOnDisk)
{
    const QString incoming = appData.filePath(QStringLiteral("Incoming.csv"));
    {
        QFile file(incoming);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name\nimported\n");
    }
    const QUrl incomingURL = QUrl::fromLocalFile(incoming);
    using Road = std::function<void(ProjectWindow&)>;
    // Roads that set the flag to false queue no block on the disk and skip the "Saving project"
    // checks; for them just the state at the moment of leaving and the final one are checked.
    const struct {
        const char* name;
        Road road;
        // The background save's file is held up on its way to disk while the road is taken.
        bool diskHeld = true;
    } roads[] = {
        { "the toolbar's Back button",
            [](ProjectWindow& window) {
                // An ASSERT in a road returns from the lambda alone, so the loop body carries on
                // after it.
                auto* overlay = window.mainView().findChild<ProjectTitleOverlay*>();
                ASSERT_NE(overlay, nullptr);
                QTest::mouseClick(overlay->control()->backButton()->button(), Qt::LeftButton);
            } },
        { "closing the window", [](ProjectWindow& window) { window.close(); } },
        { "a library project opened",
            [this](ProjectWindow& window) {
                StartScreenItem item;
                // The delegate is reached through this when the road is taken, since each pass of
                // the loop builds a new one.
                item.source = StartScreenItem::Source::project(delegate->projectRepository().createBlankProject());
                window.store().openStartScreenItem(item);
            } },
        { "another cloud project opened",
            [this](ProjectWindow& window) {
                StartScreenItem item;
                item.source = StartScreenItem::Source::zavovozCloud(addListedProject(QStringLiteral("Other")));
                window.store().openStartScreenItem(item);
            } },
        { "a recent file opened",
            [incomingURL](ProjectWindow& window) {
                StartScreenItem item;
                item.source = StartScreenItem::Source::file(incomingURL);
                window.store().openStartScreenItem(item);
            } },
        { "File, Open",
            [this, incomingURL](ProjectWindow& window) {
                filePanels->openAnswers = { incomingURL };
                window.mainView().focusedCommands().openDocument();
            } },
        { "a file handed over by a second launch",
            [this, incoming](ProjectWindow&) { delegate->handleForwardedArguments({ incoming }); } },
        { "signing out", [](ProjectWindow& window) { window.store().cloudAccount().signOutOfCloud(); } },
        { "deleting the open project",
            [](ProjectWindow& window) {
                window.store().cloudBridge().deleteCloudProject(
                    window.store().cloudSession().activeZavovozCloudProject()->id);
            },
            false },
        { "quitting", [this](ProjectWindow&) { delegate->requestQuit(); }, false },
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // Assigning in makeDelegate would build the new delegate before dropping the old one, so
        // the old one is destroyed first.
        delegate.reset();
        const QString name = QStringLiteral("Roadmap");
        const QUuid id = addListedProject(name);
        makeDelegate();
        // Becomes null when the window is deleted, which look takes as having left.
        QPointer<ProjectWindow> window = startScreenWindow();
        SpreadsheetStore& store = window->store();
        store.cloudBridge().openCloudProject(id);
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto& open = store.cloudSession().activeZavovozCloudProject();
                return open && open->id == id && !store.projectLibrary().isProjectOpening()
                    && window->mainView().route() == MainWindowRoute::workspace;
            },
            10'000))
            << store.statusText().toStdString();
        // The library outlives the test, recovery copies included: each edit is its own.
        const QString text
            = QStringLiteral("edited before %1 %2")
                  .arg(QString::fromLatin1(road.name), QUuid::createUuid().toString(QUuid::WithoutBraces));
        store.editing().setCellValue(text, ViewCell(2, 2));
        ASSERT_TRUE(waitUntil([&] { return !store.cloudSession().isCloudEditLockAcquiring(); }, 10'000));
        // Without this, an edit already saved before the road was taken would make the later
        // checks pass for nothing.
        ASSERT_FALSE(editKept(id, name, text));

        // The first moment the window no longer shows the project (or is gone, or has quit).
        std::optional<bool> keptWhenLeft;
        bool ended = false; // the window went, or the application is about to end
        const auto look = [&] {
            // The first answer stands. If the window leaves before the save, false is recorded and
            // a save that lands later cannot turn it into true.
            if (keptWhenLeft)
                return;
            bool left = ended || !window;
            if (!left) {
                // The id matters as well as the route: with another cloud project opened, the
                // window can be back in a workspace with a document and still have left this one.
                const auto& open = window->store().cloudSession().activeZavovozCloudProject();
                left = window->mainView().route() != MainWindowRoute::workspace || !window->store().hasActiveDocument()
                    || !open || open->id != id;
            }
            if (left)
                keptWhenLeft = editKept(id, name, text);
        };
        // Declared after the variables that the slots capture, so it is destroyed before them and
        // its connections end with it. The next pass's delegate.reset() therefore calls no slot of
        // this one.
        QObject watcher;
        QObject::connect(&window->mainView(), &MainWindowView::routeChanged, &watcher, look);
        QObject::connect(&store, &SpreadsheetStore::hasActiveDocumentChanged, &watcher, look);
        const auto end = [&] {
            // Set before look runs, because destroyed is emitted from QObject's destructor, when
            // the window can no longer be asked for its store or route.
            ended = true;
            look();
        };
        QObject::connect(window, &QObject::destroyed, &watcher, end);
        QObject::connect(delegate.get(), &AppDelegate::terminationApproved, &watcher, end);

        // Starts at zero, so the job queued below blocks the disk queue until the release. It is
        // queued before the road is taken, so that the save the road causes lines up behind it.
        QSemaphore disk;
        // A failed ASSERT leaves the test early; the guard then still frees the queue, which would
        // otherwise stay blocked.
        auto releaseDisk = qScopeGuard([&] { disk.release(); });
        if (road.diskHeld)
            CloudDiskQueue::shared().enqueue([&disk] { disk.acquire(); });
        else
            disk.release(); // nothing waits for it
        road.road(*window);
        if (road.diskHeld) {
            // The window stays on the project, saving it, and takes no more edits of it.
            ASSERT_TRUE(waitUntil([&] { return keptWhenLeft || store.statusText() == "Saving project"; }, 10'000))
                << store.statusText().toStdString();
            // Leaves the event loop running with the disk still held, so that a window that shows
            // "Saving project" but leaves anyway is caught.
            waitUntil([] { return false; }, 100);
            EXPECT_FALSE(keptWhenLeft.has_value()) << "the window left the project before its edit was on disk";
            // A window that has left may be gone along with its store, so the store is touched
            // only while nothing has been recorded.
            if (!keptWhenLeft) {
                // Aimed at the Name cell, not at (2, 2), so that the edit being followed is not
                // overwritten. A refused edit leaves "Plan" in place.
                store.editing().setCellValue(QStringLiteral("typed while leaving"), ViewCell(2, 1));
                EXPECT_EQ(store.workbook().activeSheet().rawValue(2, 1), "Plan");
                EXPECT_EQ(store.statusText(), QStringLiteral("Saving project"));
            }
            // The release is done by hand from here, so the guard must not add a second one.
            releaseDisk.dismiss();
            disk.release();
        }
        ASSERT_TRUE(waitUntil([&] { return keptWhenLeft.has_value(); }, 10'000));
        EXPECT_TRUE(*keptWhenLeft) << "the window left the project before its edit was on disk";
        // And the edit reaches the service, or the recovery copy of a project that is gone.
        EXPECT_TRUE(waitUntil([&] { return editKept(id, name, text); }, 10'000));
    }
}

} // namespace
} // namespace zavovoz::testing
