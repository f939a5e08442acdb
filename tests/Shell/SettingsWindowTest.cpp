// The Settings window and the two notifications of the stores' cloud side, inside the test
// process: real windows driven by QTest, real stores on a real library, the stores' own local
// cloud side.

#include "DelegateTestSupport.h"
#include "EventLoopWait.h"
#include "SaveQueueFixture.h"

#include "DesignSystem/SheetButton.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Shell/AppDelegate.h"
#include "Shell/Commands/AppCommands.h"
#include "Shell/ProjectWindow.h"
#include "Shell/SettingsWindow.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/ZavovozNotificationCenter.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/MainWindowView.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir appData;
        AppDataDirectory::setOverridePath(appData.path());
    }

    void TearDown() override { delegate.reset(); }

    AppDelegate& makeDelegate()
    {
        StoreServices services;
        services.cloudSignIn = signIn;
        services.makeProjectAutosaveWriter = [this](const QString& path) {
            auto writer = std::make_unique<ControlledWriter>(path);
            writer->mode = writerMode;
            writers.append(writer.get());
            return std::unique_ptr<ProjectAutosaveWriter>(std::move(writer));
        };
        delegate = std::make_unique<AppDelegate>(QStringList(), services);
        return *delegate;
    }

    static void activate(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    static QAction* item(QWidget* window, const QString& title)
    {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    static int settingsWindowCount()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<SettingsWindow*>(widget) && widget->isVisible() ? 1 : 0;
        return count;
    }

    // The writer whose calls saved `projectID`.
    ControlledWriter* writerOf(const QUuid& projectID) const
    {
        for (ControlledWriter* writer : writers) {
            for (const ControlledWriter::Call& call : writer->calls) {
                if (call.snapshot.projectID == projectID)
                    return writer;
            }
        }
        return nullptr;
    }

    std::shared_ptr<FakeSignIn> signIn = std::make_shared<FakeSignIn>();
    ControlledWriter::Mode writerMode = ControlledWriter::Mode::succeed;
    QList<ControlledWriter*> writers;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(SettingsWindowTest, TheSettingsCommandShowsTheProjectWindowsPageAndTheWindowOpensOnce)
{
    AppDelegate& app = makeDelegate();
    ProjectWindow* project = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    activate(project);
    ASSERT_TRUE(item(project, QStringLiteral("Settings"))->isEnabled());
    QTest::keySequence(project, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The project window's own settings page, not the Settings window.
    EXPECT_EQ(project->mainView().route(), MainWindowRoute::settingsPage);
    EXPECT_EQ(settingsWindowCount(), 0);

    QPointer<SettingsWindow> settings = app.showSettingsWindow();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->size(), QSize(720, 620));
    EXPECT_EQ(settings->minimumSize(), QSize(720, 620));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("Settings"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

    // Asked again from the project window's side: the same window comes to the front.
    activate(project);
    EXPECT_EQ(app.showSettingsWindow(), settings.data());
    EXPECT_EQ(settingsWindowCount(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(settings));
}

TEST_F(SettingsWindowTest, ItShowsTheAlertsOfItsPage)
{
    AppDelegate& app = makeDelegate();
    QPointer<SettingsWindow> settings = app.showSettingsWindow();
    activate(settings);
    app.settingsStore().setAlertMessage(QStringLiteral("Zavovoz data could not be deleted."));
    auto* alert = settings->findChild<QMessageBox*>(QStringLiteral("settings-window-alert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Zavovoz data could not be deleted."));
    EXPECT_FALSE(app.settingsStore().alertMessage());
    alert->accept();
}

TEST_F(SettingsWindowTest, ItsBackButtonClosesItAndItsMenusOfferOnlyANewProjectWindow)
{
    AppDelegate& app = makeDelegate();
    QPointer<SettingsWindow> settings = app.showSettingsWindow();
    activate(settings);
    auto* close = settings->findChild<SheetButton*>(QStringLiteral("settings-back-button"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return settings.isNull(); }));
    EXPECT_EQ(app.settingsWindow(), nullptr);

    // A window without a record of commands: all but New Project Window are disabled.
    settings = app.showSettingsWindow();
    activate(settings);
    auto* commands = settings->findChild<AppCommands*>();
    ASSERT_NE(commands, nullptr);
    ASSERT_FALSE(commands->focusedActions().isEmpty());
    for (QAction* action : commands->focusedActions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    QTest::keySequence(settings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(settingsWindowCount(), 1);

    QTest::keySequence(settings, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    ASSERT_EQ(app.registeredWindowStores().size(), 1);
    SpreadsheetStore* opened = app.registeredWindowStores().first();
    runEventLoop(50);
    EXPECT_FALSE(opened->hasActiveDocument());
}

TEST_F(SettingsWindowTest, QuittingWithItOpenFlushesTheSettingsStoreLastAndItsFailureCancels)
{
    writerMode = ControlledWriter::Mode::block;
    AppDelegate& app = makeDelegate();
    ProjectWindow* project = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    giveUnsavedEdit(app, project->store());
    giveUnsavedEdit(app, app.settingsStore());
    QPointer<SettingsWindow> settings = app.showSettingsWindow();
    const QUuid windowProject = *project->store().activeProjectID();
    const QUuid settingsProject = *app.settingsStore().activeProjectID();

    std::optional<bool> answer;
    app.requestQuit([&](bool terminating) { answer = terminating; });
    ASSERT_TRUE(waitUntil([&] { return writerOf(windowProject) != nullptr; }));
    runEventLoop(50);
    // The settings store waits for the window's store.
    EXPECT_EQ(writerOf(settingsProject), nullptr);
    writerOf(windowProject)->succeed();
    ASSERT_TRUE(waitUntil([&] { return writerOf(settingsProject) != nullptr; }));
    writerOf(settingsProject)->fail();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(app.settingsStore().isDirty());
    EXPECT_TRUE(settings);

    for (ControlledWriter* writer : writers)
        writer->mode = ControlledWriter::Mode::succeed;
    QSignalSpy approved(&app, &AppDelegate::terminationApproved);
    answer.reset();
    app.requestQuit([&](bool terminating) { answer = terminating; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(approved.count(), 1);
    EXPECT_FALSE(app.settingsStore().isDirty());
}

TEST_F(SettingsWindowTest, ALinkAskingForTheSettingsPageOpensTheSettingsOfItsStoreOnly)
{
    AppDelegate& app = makeDelegate();
    const QUrl migrate(QStringLiteral("zavovoz://cloud-refresh?next=migrate-library"));
    // No project window: the link reaches the settings store, whose window is the Settings window.
    app.openURLs({ migrate });
    ASSERT_TRUE(waitUntil([&] { return app.settingsWindow() != nullptr; }));
    app.settingsWindow()->close();
    ASSERT_TRUE(waitUntil([&] { return app.settingsWindow() == nullptr; }));

    // With a project window the link reaches its store, and that window shows its settings page.
    ProjectWindow* project = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    app.openURLs({ migrate });
    ASSERT_TRUE(waitUntil([&] { return project->mainView().route() == MainWindowRoute::settingsPage; }));
    EXPECT_EQ(app.settingsWindow(), nullptr);

    // A store without a window posts to nobody.
    std::unique_ptr<SpreadsheetStore> loose = app.makeWindowStore();
    ZavovozNotificationCenter::defaultCenter().post(
        ZavovozNotificationCenter::showSettingsPageNotification(), loose.get());
    EXPECT_EQ(app.settingsWindow(), nullptr);

    // Signed out, the link asks for the sign-in with its intent instead.
    signIn->signedIn = false;
    SpreadsheetStore& store = *app.registeredWindowStores().last();
    app.openURLs({ migrate });
    runEventLoop(50);
    EXPECT_EQ(app.settingsWindow(), nullptr);
    ASSERT_TRUE(store.cloudSession().cloudAuthPresentation());
    EXPECT_EQ(store.cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::signIn);
    EXPECT_EQ(store.cloudSession().cloudAuthPresentation()->nextIntent, QStringLiteral("migrate-library"));
}

TEST_F(SettingsWindowTest, AShareResumesOnlyInTheWindowThatLeftOneWaiting)
{
    AppDelegate& app = makeDelegate();
    ProjectWindow* first = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    ProjectWindow* second = app.openProjectWindow(std::nullopt, AppDelegate::InitialProject::startScreen);
    storeContext(first->store()).setHasActiveDocument(true);
    first->store().cloudSession().setIsShareResumePending(true);
    QSignalSpy firstResumed(&first->mainView(), &MainWindowView::activeProjectShareResumed);
    QSignalSpy secondResumed(&second->mainView(), &MainWindowView::activeProjectShareResumed);
    const QUrl share(QStringLiteral("zavovoz://cloud-refresh?next=share-active-project"));

    app.openURLs({ share });
    ASSERT_TRUE(waitUntil([&] { return firstResumed.count() == 1; }));
    EXPECT_FALSE(first->store().cloudSession().isShareResumePending());

    // Nothing waits any more: neither the link nor a post for the store resumes anything.
    app.openURLs({ share });
    const QString& resume = ZavovozNotificationCenter::resumeActiveProjectShareNotification();
    ZavovozNotificationCenter::defaultCenter().post(resume, &first->store());
    runEventLoop(50);
    EXPECT_EQ(firstResumed.count(), 1);
    EXPECT_EQ(secondResumed.count(), 0);

    // A share left waiting in a window whose project has closed meanwhile only says so.
    second->store().cloudSession().setIsShareResumePending(true);
    ZavovozNotificationCenter::defaultCenter().post(resume, &second->store());
    EXPECT_EQ(secondResumed.count(), 0);
    ASSERT_TRUE(second->store().cloudSession().cloudToast());
    EXPECT_EQ(second->store().cloudSession().cloudToast()->message, QStringLiteral("Open a project to share it."));
    EXPECT_EQ(firstResumed.count(), 1);
}

} // namespace
} // namespace zavovoz::testing
