// The main window's routing, handlers and commands on real widgets and a real store.
#include "Workspace/MainWindowView.h"

#include "AI/LocalAIWorkerClient.h"
#include "AppServices/LocalAI/LocalAIModelServices.h"
#include "LocalAISetup/LocalAISetupView.h"
#include "Model/Automation/Automation.h"
#include "Model/ButtonFieldSetup.h"
#include "Store/Core/StoreServices.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreViews.h"

#include "DesignSystem/Controls/SheetProgressBar.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "StartScreen/ImportProgressContent.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Workspace/Banners/TableImportProgressBanner.h"
#include "Zad/ZadProjectFlow.h"
#include "Zad/ZadProjectStartView.h"

#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/SheetClickAwayDialog.h"
#include "DesignSystem/WindowChrome.h"
#include "Grid/SpreadsheetGridRepresentable.h"
#include "Grid/SpreadsheetGridView.h"
#include "StartScreen/OnboardingCompletion.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Services/ZavovozNotificationCenter.h"
#include "Workspace/Banners/CloudStatusBannerStack.h"
#include "Workspace/MainWindowPlaceholders.h"
#include "Workspace/Share/ProjectShareFlow.h"
#include "Workspace/StatusBarView.h"
#include "Workspace/TablesDetailColumn.h"
#include "Workspace/TablesSidebarView.h"
#include "Workspace/Title/ProjectTitleOverlay.h"
#include "Workspace/Toolbar/WorkspaceTopBar.h"
#include "Workspace/WorkspaceSplitView.h"
#include "WorkspaceFixture.h"

#include "Persistence/HeldByAnotherProgram.h"
#include "StartScreen/ImportProgressContent.h"
#include "StartScreen/StartScreenImportProgressOverlay.h"

#include "DesignSystem/SheetButton.h"
#include "TestSupport/StoreContextAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <utility>

namespace zavovoz::testing {
namespace {

class MainWindowViewTest : public WorkspaceFixture {
protected:
    void TearDown() override
    {
        view.reset();
        WorkspaceFixture::TearDown();
    }

    QString settingsFile() const { return folder.filePath(QStringLiteral("settings.ini")); }
    void completeOnboarding()
    {
        // The start screen shows its pages once the first cloud load is done.
        identity.setHasLoadedInitialCloudData(true);
        QSettings settings(settingsFile(), QSettings::IniFormat);
        setHasCompletedOnboarding(settings, true);
    }
    void showView()
    {
        view = std::make_unique<MainWindowView>(*store, updates, nullptr, settingsFile());
        view->resize(1180, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Clicks a widget of the current screen: a control by its object name, or a stand-in's
    // button by its title.
    void click(const QString& name) const
    {
        QWidget* target = view->screen()->findChild<QWidget*>(name);
        if (auto* placeholder = qobject_cast<MainWindowPlaceholder*>(view->screen()); placeholder && !target)
            target = placeholder->button(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    // The project shown in a window over a store with the application's local model services.
    void showProjectWithLocalModelServices()
    {
        StoreServices services;
        services.modelInstaller = std::make_shared<LocalAIModelServices>(LocalAIWorkerClient::shared());
        store = std::make_unique<SpreadsheetStore>(*repository, false, identity, services);
        completeOnboarding();
        openProject();
        showView();
    }
    // With ZAVOVOZ_SCREENSHOT_DIR set, the window with the Local AI sheet over it, light and
    // dark, at the default and minimum size.
    void saveLocalAISheetScreens(const QString& name)
    {
        const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                view->resize(size);
                QTest::qWait(50);
                QImage window = view->grab().toImage();
                const QImage sheet = view->localAISetupSheet()->grab().toImage();
                QPainter painter(&window);
                painter.fillRect(window.rect(), QColor(0, 0, 0, 60));
                painter.drawImage((window.width() - sheet.width()) / 2, 28, sheet);
                painter.end();
                window.save(QDir(shots).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                     .arg(name, Appearance::rawValue(mode))
                                                     .arg(size.width())
                                                     .arg(size.height())));
                EXPECT_LE(sheet.height() + 28, size.height()) << "the sheet fits the window";
            }
        }
        Appearance::instance().setMode(AppearanceMode::light);
    }
    void presentSignIn()
    {
        store->cloudSession().setCloudAuthPresentation(
            ZavovozCloudAuthPresentation { QUuid::createUuid(), ZavovozCloudAuthPresentationMode::signIn, {} });
    }
    static ZavovozCloudAccount readyAccount()
    {
        ZavovozCloudAccount account;
        account.userEmail = QStringLiteral("ada@example.com");
        account.organizationName = QStringLiteral("Analytical");
        account.onboardingComplete = true;
        return account;
    }

    UpdateController updates { QStringList(), UpdateController::feedUpdaterFactory() };
    std::unique_ptr<MainWindowView> view;
};

// The card over the start screen keeps its word: it waits for as long as another program
// holds the project (past the busy rule's 15 s too) and opens it once that program lets go;
// its Cancel and Escape end the wait, the start screen then as it was and the project left
// unopened; another project chosen meanwhile opens instead.
TEST_F(MainWindowViewTest, AProjectAnotherProgramHoldsIsWaitedForUntilItLetsGoOrThePersonChoosesOtherwise)
{
    enum class Then { waits, cancelClicked, escapePressed, otherProjectChosen };
    struct Case {
        const char* name;
        Then then;
        std::chrono::milliseconds hold; // until the other program lets go
    };
    using namespace std::chrono_literals;
    const Case cases[] = {
        { "a hold shorter than the busy rule", Then::waits, 3s },
        { "a hold longer than the busy rule", Then::waits, 17s },
        { "the wait cancelled", Then::cancelClicked, 3s },
        { "the wait cancelled with Escape", Then::escapePressed, 3s },
        { "another project chosen meanwhile", Then::otherProjectChosen, 3s },
    };
    completeOnboarding();
    const QUuid held = createProject();
    const QUuid other = createProject();
    showView();
    const QString waitingText
        = QStringLiteral("Another program is using this project. It opens as soon as that program lets go of it.");
    const auto rowOf = [&](const QUuid& id) -> QWidget* {
        const QString text = id.toString(QUuid::WithoutBraces);
        for (QWidget* shown : view->screen()->findChildren<QWidget*>()) {
            if (shown->objectName().startsWith(QStringLiteral("start-screen-project-row-"))
                && shown->objectName().contains(text, Qt::CaseInsensitive) && shown->isVisible())
                return shown;
        }
        return nullptr;
    };
    const auto overlay = [&] { return view->findChild<StartScreenImportProgressOverlay*>(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(view->route(), MainWindowRoute::startScreen);
        const QString statusBefore = store->statusText();
        auto holder = std::make_unique<HeldByAnotherProgram>(repository->projectLocation(held).dbPath);
        ASSERT_TRUE(holder->holds());
        QElapsedTimer sinceHeld;
        sinceHeld.start();

        // The person clicks the project's row on the start screen.
        ASSERT_TRUE(waitFor([&] { return rowOf(held) != nullptr; }));
        QWidget* row = rowOf(held);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        EXPECT_FALSE(store->alertMessage());
        ASSERT_TRUE(waitFor([&] { return overlay() != nullptr; }));
        EXPECT_TRUE(overlay()->isVisible());
        EXPECT_EQ(overlay()->content()->titleLabel()->text(), QStringLiteral("Opening project"));
        EXPECT_EQ(overlay()->content()->messageLabel()->text(), waitingText);
        ASSERT_NE(overlay()->cancelButton(), nullptr);
        EXPECT_TRUE(overlay()->cancelButton()->isVisible());
        EXPECT_TRUE(overlay()->cancelButton()->isEnabled());
        EXPECT_EQ(view->route(), MainWindowRoute::startScreen);

        switch (c.then) {
        case Then::waits:
            if (c.hold > 16s) {
                // Past the busy rule's limit, the card is still up and nothing was refused.
                QTest::qWait(int(16000 - sinceHeld.elapsed()));
                EXPECT_NE(overlay(), nullptr);
                EXPECT_FALSE(store->alertMessage());
                EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
            }
            QTest::qWait(std::max(0, int(c.hold.count() - sinceHeld.elapsed())));
            holder->release();
            ASSERT_TRUE(waitFor([&] { return view->route() == MainWindowRoute::workspace; }));
            EXPECT_EQ(overlay(), nullptr);
            EXPECT_EQ(store->activeProjectID(), held);
            EXPECT_FALSE(store->alertMessage());
            break;
        case Then::cancelClicked:
        case Then::escapePressed:
            if (c.then == Then::cancelClicked)
                QTest::mouseClick(
                    overlay()->cancelButton(), Qt::LeftButton, {}, overlay()->cancelButton()->rect().center());
            else {
                // The person's window has the keyboard.
                QApplication::setActiveWindow(view.get());
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Escape);
            }
            // The start screen as it was: no card, nothing opening, its rows to be chosen.
            EXPECT_EQ(overlay(), nullptr);
            EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
            EXPECT_FALSE(store->projectLibrary().openingProjectID());
            EXPECT_EQ(store->statusText(), statusBefore);
            EXPECT_FALSE(store->alertMessage());
            ASSERT_TRUE(waitFor([&] { return rowOf(held) && rowOf(held)->isEnabled(); }));
            holder->release();
            QTest::qWait(2000);
            EXPECT_FALSE(store->hasActiveDocument()) << "a cancelled wait opens nothing once the program lets go";
            EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
            break;
        case Then::otherProjectChosen: {
            QWidget* otherRow = nullptr;
            ASSERT_TRUE(waitFor([&] { return (otherRow = rowOf(other)) && otherRow->isEnabled(); }));
            QTest::mouseClick(otherRow, Qt::LeftButton, {}, otherRow->rect().center());
            ASSERT_TRUE(waitFor([&] { return view->route() == MainWindowRoute::workspace; }));
            EXPECT_EQ(store->activeProjectID(), other);
            EXPECT_EQ(overlay(), nullptr);
            holder->release();
            QTest::qWait(2000);
            EXPECT_EQ(store->activeProjectID(), other) << "the project let go of later is not opened over it";
            EXPECT_FALSE(store->alertMessage());
            break;
        }
        }
        holder.reset();
        // Back to the start screen for the next case.
        if (store->hasActiveDocument()) {
            bool closed = false;
            store->closeActiveDocument([&](bool) { closed = true; });
            ASSERT_TRUE(waitFor([&] { return closed && view->route() == MainWindowRoute::startScreen; }));
        }
    }
}

// The wait's card with its Cancel, grabbed in both appearances at the window's default and
// minimum sizes (with ZAVOVOZ_SCREENSHOT_DIR set, saved there to be looked at).
TEST_F(MainWindowViewTest, TheHeldProjectsCardShowsItsCancelInBothAppearances)
{
    completeOnboarding();
    const QUuid held = createProject();
    showView();
    auto holder = std::make_unique<HeldByAnotherProgram>(repository->projectLocation(held).dbPath);
    ASSERT_TRUE(holder->holds());
    store->opening().openProject(held, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitFor([&] { return view->findChild<StartScreenImportProgressOverlay*>() != nullptr; }));
    const auto* overlay = view->findChild<StartScreenImportProgressOverlay*>();
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
            view->resize(size);
            QTest::qWait(50);
            // The card whole inside the window, its Cancel inside the card.
            const QRect card(overlay->findChild<QWidget*>(QStringLiteral("start-screen-import-progress-panel"))
                                 ->mapTo(view.get(), QPoint(0, 0)),
                overlay->findChild<QWidget*>(QStringLiteral("start-screen-import-progress-panel"))->size());
            EXPECT_TRUE(view->rect().contains(card));
            const QRect cancel(
                overlay->cancelButton()->mapTo(view.get(), QPoint(0, 0)), overlay->cancelButton()->size());
            EXPECT_TRUE(card.contains(cancel));
            if (!shots.isEmpty())
                view->grab().save(QDir(shots).filePath(QStringLiteral("held-project-card-%1-%2x%3.png")
                                                           .arg(Appearance::rawValue(mode))
                                                           .arg(size.width())
                                                           .arg(size.height())));
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
    store->opening().cancelHeldFileWait();
    holder->release();
}

TEST_F(MainWindowViewTest, OnboardingComesFirstThenTheOpenProjectsWorkspace)
{
    openProject();
    showView();
    EXPECT_EQ(view->route(), MainWindowRoute::onboarding);

    click(QStringLiteral("onboarding-continue-button"));
    EXPECT_EQ(view->route(), MainWindowRoute::workspace);
    QSettings settings(settingsFile(), QSettings::IniFormat);
    EXPECT_TRUE(hasCompletedOnboarding(settings));

    // The workspace shows the active table's grid, and the coordinator follows the store.
    WorkspaceSplitView* workspace = view->workspace();
    ASSERT_NE(workspace, nullptr);
    EXPECT_NE(qobject_cast<SpreadsheetGridRepresentable*>(workspace->tablesDetail()->router()->content()), nullptr);
    EXPECT_EQ(view->navigation().store(), store.get());
    EXPECT_EQ(view->navigation().tablesSelection(), (TablesNavigationSelection { clientsID, allViewID }));
    EXPECT_EQ(store->nativeUndoManager(), &view->undoManager());

    store->gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::automations);
    EXPECT_EQ(view->navigation().workspace(), WorkspaceRoute::automations);
}

TEST_F(MainWindowViewTest, TheFirstAutomationIsSelectedWhenTheWorkspaceShowsEvenWithTheTablesInFront)
{
    completeOnboarding();
    openProject();
    store->gridSession().setSelectedAutomationID(std::nullopt);
    showView();
    EXPECT_EQ(view->navigation().workspace(), WorkspaceRoute::tables);
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);
    EXPECT_EQ(store->gridSession().selectedAutomationID(), automationIDs.first());

    // Once: an empty selection later is left as it is when the automations come to the front.
    store->gridSession().setSelectedAutomationID(std::nullopt);
    store->gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::automations);
    QApplication::processEvents();
    EXPECT_EQ(store->gridSession().selectedAutomationID(), std::nullopt);
}

TEST_F(MainWindowViewTest, TheWorkspaceHostsTheBarsTheSidebarTheBannersAndTheTitle)
{
    completeOnboarding();
    openProject();
    showView();
    WorkspaceSplitView* workspace = view->workspace();
    ASSERT_NE(workspace, nullptr);
    EXPECT_NE(qobject_cast<WorkspaceTopBar*>(workspace->topBar()), nullptr);
    EXPECT_NE(qobject_cast<StatusBarView*>(workspace->statusBar()), nullptr);
    EXPECT_NE(qobject_cast<TablesSidebarView*>(workspace->sidebar()), nullptr);
    EXPECT_NE(workspace->bannerArea()->findChild<CloudStatusBannerStack*>(), nullptr);
    EXPECT_NE(workspace->findChild<ProjectTitleOverlay*>(), nullptr);

    // The bar's Share button starts this window's share flow: a local project asks first.
    auto* bar = qobject_cast<WorkspaceTopBar*>(workspace->topBar());
    QTest::mouseClick(bar->shareButton(), Qt::LeftButton);
    EXPECT_NE(view->shareFlow().state().kind, ProjectShareFlowState::Kind::idle);
    view->resetForFreshStart();
    EXPECT_EQ(view->shareFlow().state().kind, ProjectShareFlowState::Kind::idle);
    EXPECT_EQ(view->route(), MainWindowRoute::onboarding);
}

TEST_F(MainWindowViewTest, ADoubleClickOnABareSpotOfTheTopStripActsAsTheTitleBarDoes)
{
    completeOnboarding();
    openProject();
    showView();
    ASSERT_EQ(view->route(), MainWindowRoute::workspace);
    const QRect visible = static_cast<QWidget*>(view.get())->screen()->availableGeometry();
    ASSERT_FALSE(WindowChrome::matchesFrame(view->frameGeometry(), visible));
    // Between the sidebar's title and the section switch the strip holds only the bar itself.
    const QPoint bare(300, 10);
    QWidget* target = view->childAt(bare);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->focusPolicy(), Qt::NoFocus);
    QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(view.get(), bare));
    EXPECT_TRUE(WindowChrome::matchesFrame(view->frameGeometry(), visible));
}

TEST_F(MainWindowViewTest, TheSettingsPageWinsUntilItIsClosed)
{
    showView();
    EXPECT_EQ(view->route(), MainWindowRoute::onboarding);
    view->focusedCommands().showSettings();
    EXPECT_EQ(view->route(), MainWindowRoute::settingsPage);

    completeOnboarding();
    openProject();
    EXPECT_EQ(view->route(), MainWindowRoute::settingsPage);
    click(QStringLiteral("settings-back-button"));
    EXPECT_EQ(view->route(), MainWindowRoute::onboarding);
    view->continueFree();
    EXPECT_EQ(view->route(), MainWindowRoute::workspace);

    // Only the screen shown exists.
    view->setShowingSettingsPage(true);
    EXPECT_EQ(view->findChildren<WorkspaceSplitView*>().size(), 0);
}

TEST_F(MainWindowViewTest, OnboardingIsSharedByTheWindowsOfOneSettingsFile)
{
    showView();
    MainWindowView other(*store, updates, nullptr, settingsFile());
    EXPECT_EQ(other.route(), MainWindowRoute::onboarding);
    view->continueFree();
    EXPECT_EQ(other.route(), MainWindowRoute::startScreen);
}

TEST_F(MainWindowViewTest, ClosingTheProjectResetsTheCoordinatorAndShowsTheStartScreen)
{
    completeOnboarding();
    openProject();
    showView();
    view->navigation().selectWorkspace(WorkspaceRoute::automations);
    bool closed = false;
    store->closeActiveDocument([&](bool done) { closed = done; });
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
    EXPECT_EQ(view->navigation().store(), nullptr);
    EXPECT_EQ(view->navigation().workspace(), WorkspaceRoute::tables);
}

TEST_F(MainWindowViewTest, BlankProjectFromTheProjectListMenuLetsTheMenuFinishItsClickAndCreatesTheProject)
{
    completeOnboarding();
    openProject();
    showView();
    bool closed = false;
    store->closeActiveDocument([&](bool done) { closed = done; });
    ASSERT_TRUE(waitFor([&] { return closed; }));
    ASSERT_EQ(view->route(), MainWindowRoute::startScreen);
    QWidget* button = nullptr;
    ASSERT_TRUE(waitFor([&] {
        button = view->screen()->findChild<QWidget*>(QStringLiteral("start-screen-new-project-button"));
        return button && button->isVisible();
    }));
    const qsizetype projectsBefore = repository->listProjects().size();

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    EXPECT_EQ(menu->objectName(), QStringLiteral("start-screen-new-project-menu"));
    QAction* blank = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Blank project"))
            blank = action;
    }
    ASSERT_NE(blank, nullptr);
    // The screen the menu hangs from is replaced by the new project's workspace: that must
    // wait until the menu has handled its click.
    bool clickReturned = false;
    bool menuGoneDuringClick = false;
    QObject watch;
    QObject::connect(menu, &QObject::destroyed, &watch, [&] { menuGoneDuringClick = !clickReturned; });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(blank).center());
    clickReturned = true;
    EXPECT_FALSE(menuGoneDuringClick);

    ASSERT_TRUE(
        waitFor([&] { return store->hasActiveDocument() && store->workbook().name() == QStringLiteral("Untitled"); }));
    EXPECT_EQ(view->route(), MainWindowRoute::workspace);
    EXPECT_EQ(store->statusText(), QStringLiteral("New project"));
    ASSERT_TRUE(store->activeProjectID().has_value());
    const QList<ProjectSummary> projects = repository->listProjects();
    EXPECT_EQ(projects.size(), projectsBefore + 1);
    EXPECT_TRUE(std::any_of(projects.cbegin(), projects.cend(),
        [&](const ProjectSummary& project) { return project.id == *store->activeProjectID(); }));
    EXPECT_TRUE(QFile::exists(repository->projectLocation(*store->activeProjectID()).dbPath));
}

TEST_F(MainWindowViewTest, SignInFollowUpsOfAnotherStoreAreDroppedAndOwnOnesWaitForThePanel)
{
    completeOnboarding();
    showView();
    CloudIdentityModel otherIdentity;
    SpreadsheetStore other(*repository, false, otherIdentity);
    ZavovozNotificationCenter& center = ZavovozNotificationCenter::defaultCenter();
    QSignalSpy resumed(view.get(), &MainWindowView::activeProjectShareResumed);

    center.post(ZavovozNotificationCenter::showSettingsPageNotification(), &other);
    EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
    // No object, or an object that is not a store, concerns every window.
    center.post(ZavovozNotificationCenter::showSettingsPageNotification(), nullptr);
    EXPECT_EQ(view->route(), MainWindowRoute::settingsPage);
    view->closeSettingsPage();

    // Both arrive while the sign-in panel is up: after it closes only the settings page opens.
    store->cloudSession().setIsShareResumePending(true);
    presentSignIn();
    center.post(ZavovozNotificationCenter::showSettingsPageNotification(), store.get());
    center.post(ZavovozNotificationCenter::resumeActiveProjectShareNotification(), store.get());
    EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
    EXPECT_TRUE(view->isPendingShowSettingsAfterCloudAuth());
    store->cloudSession().setCloudAuthPresentation(std::nullopt);
    EXPECT_FALSE(view->isPendingShowSettingsAfterCloudAuth());
    EXPECT_FALSE(view->isPendingShareResumeAfterCloudAuth());
    ASSERT_TRUE(waitFor([&] { return view->route() == MainWindowRoute::settingsPage; }));
    EXPECT_EQ(resumed.count(), 0);
    EXPECT_TRUE(store->cloudSession().isShareResumePending());

    // Another store's share notification leaves this window's waiting share alone.
    center.post(ZavovozNotificationCenter::resumeActiveProjectShareNotification(), &other);
    EXPECT_TRUE(store->cloudSession().isShareResumePending());
}

TEST_F(MainWindowViewTest, AShareResumesOnlyWhenThisWindowLeftOneWaiting)
{
    completeOnboarding();
    openProject();
    showView();
    QSignalSpy resumed(view.get(), &MainWindowView::activeProjectShareResumed);
    ZavovozNotificationCenter& center = ZavovozNotificationCenter::defaultCenter();
    center.post(ZavovozNotificationCenter::resumeActiveProjectShareNotification(), store.get());
    EXPECT_EQ(resumed.count(), 0);

    store->cloudSession().setIsShareResumePending(true);
    center.post(ZavovozNotificationCenter::resumeActiveProjectShareNotification(), store.get());
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_FALSE(store->cloudSession().isShareResumePending());
}

TEST_F(MainWindowViewTest, TheNoticeAlertClearsTheStoresMessageSoItCanShowAgain)
{
    completeOnboarding();
    showView();
    store->setAlertMessage(QStringLiteral("The project could not be created."));
    QMessageBox* alert = view->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Notice"));
    EXPECT_EQ(alert->text(), QStringLiteral("The project could not be created."));
    QTest::mouseClick(alert->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(store->alertMessage(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return view->alert() == nullptr; }));

    store->setAlertMessage(QStringLiteral("The project could not be created."));
    ASSERT_NE(view->alert(), nullptr);
    view->alert()->reject();
    EXPECT_EQ(store->alertMessage(), std::nullopt);
}

TEST_F(MainWindowViewTest, CommandsActOnTheStore)
{
    completeOnboarding();
    showView();
    const ZavovozFocusedCommands commands = view->focusedCommands();
    // Without a project the workspace commands do nothing, and Find, with no view bar to
    // reach, is not offered.
    commands.showAutomationsWorkspace();
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);
    EXPECT_FALSE(commands.focusSearch);
    int published = 0;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(view.get(), &MainWindowView::focusedCommandsChanged, &context, [&] { ++published; });

    click(QStringLiteral("start-screen-blank-project-row"));
    ASSERT_TRUE(waitFor([&] { return store->hasActiveDocument() && store->activeProjectID().has_value(); }));
    EXPECT_EQ(store->statusText(), QStringLiteral("New project"));
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Untitled"));
    EXPECT_EQ(view->route(), MainWindowRoute::workspace);

    commands.showAutomationsWorkspace();
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);
    commands.showTablesWorkspace();
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);
    // The workspace's view bar answers Find; the menus were given a record that offers it.
    EXPECT_GE(published, 1);
    ASSERT_TRUE(view->focusedCommands().focusSearch);
    int focused = 0;
    view->navigation().setRequestSearchFocus([&] { ++focused; });
    view->focusedCommands().focusSearch();
    EXPECT_EQ(focused, 1);

    // This store has no local model services, so there is no installer to show.
    commands.showLocalAISetup();
    EXPECT_FALSE(view->isShowingLocalAISetup());
    EXPECT_EQ(view->localAISetupSheet(), nullptr);
}

// With the application's local model services the toolbar button and a cell that needs a
// model open the Local AI sheet. With ZAVOVOZ_SCREENSHOT_DIR set, the window with the sheet
// over it is saved there.
TEST_F(MainWindowViewTest, TheLocalAISheetOpensFromTheToolbarAndFromACellThatNeedsAModel)
{
    showProjectWithLocalModelServices();
    auto* bar = view->findChild<WorkspaceTopBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->localAIButton(), Qt::LeftButton, {}, bar->localAIButton()->rect().center());
    ASSERT_TRUE(view->isShowingLocalAISetup());
    ASSERT_NE(view->localAISetupSheet(), nullptr);
    auto* content = view->localAISetupSheet()->findChild<LocalAISetupView*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->cards().size(), 3);
    EXPECT_EQ(content->reason(), QString()) << "the person opened it";

    saveLocalAISheetScreens(QStringLiteral("window-local-ai"));

    QTest::mouseClick(content->closeButton(), Qt::LeftButton, {}, content->closeButton()->rect().center());
    ASSERT_TRUE(waitFor([&] { return !view->isShowingLocalAISetup() && view->localAISetupSheet() == nullptr; }));

    // No model can run yet, so a prompt typed into a cell asks for the sheet.
    store->editing().setCellValue(QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"), ViewCell(2, 1));
    EXPECT_EQ(store->statusText(), QStringLiteral("Set up Local AI to run this cell"));
    EXPECT_TRUE(view->isShowingLocalAISetup());
    ASSERT_NE(view->localAISetupSheet(), nullptr);
    content = view->localAISetupSheet()->findChild<LocalAISetupView*>();
    ASSERT_NE(content, nullptr);
    // The sheet says why it opened.
    EXPECT_EQ(content->reason(), QStringLiteral("Set up Local AI to run this cell"));
    view->localAISetupSheet()->reject();
    EXPECT_FALSE(view->isShowingLocalAISetup());
}

// A person presses a button whose automation asks the model while none is installed: the
// sheet opens over the window and its first line says why.
TEST_F(MainWindowViewTest, AButtonWhoseAutomationNeedsAModelOpensTheLocalAISheetSayingWhy)
{
    showProjectWithLocalModelServices();
    // Clients' Stage becomes a button "Ask" whose automation has one Use AI step.
    constexpr qint64 stage = 2;
    ButtonFieldSetup setup = store->views().defaultButtonFieldSetup(stage, ButtonFieldAction::sendSMS);
    setup.label = QStringLiteral("Ask");
    store->views().applyButtonFieldSetup(setup);
    const SpreadsheetSheet clients = store->workbook().activeSheet();
    AutomationAction ask = AutomationAction::make();
    ask.kind = AutomationActionKind::useAI;
    ask.valueTemplate = QStringLiteral("Sum up");
    ask.isSelected = true;
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Ask");
    automation.isEnabled = true;
    automation.trigger.kind = AutomationTriggerKind::buttonClick;
    automation.trigger.tableID = clients.id();
    automation.trigger.fieldID = clients.fieldID(stage);
    automation.trigger.isSelected = true;
    automation.actions = { ask };
    automation.action = ask;
    Workbook workbook = store->workbook();
    workbook.setAutomations({ automation });
    storeContext(*store).setWorkbook(workbook);

    auto* grid = view->findChild<SpreadsheetGridView*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitFor([&] { return grid->renderSnapshot().columnStarts.size() >= stage; }));
    const GridRenderSnapshot& snapshot = grid->renderSnapshot();
    const QPointF button(snapshot.columnStarts.at(stage - 1) + snapshot.columnWidths.at(stage - 1) / 2,
        grid->layout().columnHeaderHeight + 0.5 * grid->layout().rowHeight);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewportPoint(button).toPoint());
    // The automation runs in the queue; the person waits for what the press brings.
    ASSERT_TRUE(waitFor([&] { return view->localAISetupSheet() != nullptr; }));
    auto* content = view->localAISetupSheet()->findChild<LocalAISetupView*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->reason(), QStringLiteral("Set up Local AI to run this automation"));
    auto* line = content->findChild<QLabel*>(QStringLiteral("local-ai-reason-text"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Set up Local AI to run this automation"));
    saveLocalAISheetScreens(QStringLiteral("window-local-ai-for-a-run"));
    view->localAISetupSheet()->reject();
    EXPECT_FALSE(view->isShowingLocalAISetup());
    // Opened by the person afterwards, it gives no reason.
    view->setShowingLocalAISetup(true);
    ASSERT_NE(view->localAISetupSheet(), nullptr);
    EXPECT_EQ(view->localAISetupSheet()->findChild<LocalAISetupView*>()->reason(), QString());
}

TEST_F(MainWindowViewTest, TheRecordDialogKeepsOnePresentationPerIdentity)
{
    completeOnboarding();
    openProject();
    showView();
    const QUuid record = QUuid::createUuid();
    view->openRecordDialog(RecordEditorMode::edit(record));
    SheetClickAwayDialog* dialog = view->recordDialogPresenter();
    ASSERT_TRUE(dialog->isPresented());
    QPointer<QWidget> first = dialog->content();
    view->openRecordDialog(RecordEditorMode::edit(record));
    EXPECT_EQ(dialog->content(), first.data());
    view->openRecordDialog(RecordEditorMode::create());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(view->recordDialog()->id(), QStringLiteral("record-create-"));

    QTest::mouseClick(dialog->scrim(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(view->recordDialog(), std::nullopt);
    EXPECT_FALSE(dialog->isPresented());
}

TEST_F(MainWindowViewTest, ClosingTheRecordDialogWithEscapeHandsTheKeyboardBackToTheGrid)
{
    completeOnboarding();
    openProject();
    showView();
    QApplication::setActiveWindow(view.get());
    auto* grid = view->findChild<SpreadsheetGridView*>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    const auto gridHasKeys = [&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == grid || grid->isAncestorOf(focused));
    };
    ASSERT_TRUE(gridHasKeys());
    storeContext(*store).setSelectedCell(ViewCell(2, 1));
    storeContext(*store).setSelectedRange(CellRange(CellAddress(2, 1), CellAddress(2, 1)));
    view->openRecordDialog(RecordEditorMode::create());
    // The sheet, which sets no focus on a field, holds the keyboard while it shows.
    QWidget* focused = QApplication::focusWidget();
    SheetClickAwayDialog* dialog = view->recordDialogPresenter();
    ASSERT_TRUE(focused && (focused == dialog || dialog->isAncestorOf(focused)));
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(view->recordDialog(), std::nullopt);
    ASSERT_FALSE(view->recordDialogPresenter()->isPresented());
    // The next key goes to the grid, which moves the selection.
    EXPECT_TRUE(gridHasKeys());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Down);
    EXPECT_EQ(store->selectedCell(), ViewCell(3, 1));
}

TEST_F(MainWindowViewTest, AFreshStartShowsOnboardingAndClosesWhatWasOpen)
{
    completeOnboarding();
    openProject();
    showView();
    view->openRecordDialog(RecordEditorMode::create());
    view->setShowingLocalAISetup(true);
    view->setShowingSettingsPage(true);
    view->resetForFreshStartAfterDataRemoval();
    EXPECT_EQ(view->route(), MainWindowRoute::onboarding);
    EXPECT_FALSE(view->isShowingSettingsPage());
    EXPECT_FALSE(view->isShowingLocalAISetup());
    EXPECT_EQ(view->recordDialog(), std::nullopt);
    QSettings settings(settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(hasCompletedOnboarding(settings));
}

TEST_F(MainWindowViewTest, TheAssistantsPageNeedsAReadyAccount)
{
    completeOnboarding();
    showView();
    // Without an account the user is sent to sign in.
    click(QStringLiteral("start-screen-zad-card"));
    EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
    ASSERT_TRUE(store->cloudSession().cloudAuthPresentation().has_value());
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::signIn);
    store->cloudSession().setCloudAuthPresentation(std::nullopt);

    // An account still in onboarding goes to setup.
    ZavovozCloudAccount unfinished = readyAccount();
    unfinished.onboardingRequired = true;
    identity.setCloudAccount(unfinished);
    view->startWithZad();
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::setup);

    identity.setCloudAccount(readyAccount());
    view->startWithZad();
    EXPECT_EQ(view->route(), MainWindowRoute::zadStartPage);
    EXPECT_EQ(view->zadPhase().kind(), ZadFlowPhase::Kind::idle);
    // The page shows the flow's phases as they come.
    auto* page = qobject_cast<ZadProjectStartView*>(view->screen());
    ASSERT_NE(page, nullptr);
    view->zadFlow().cancel();
    EXPECT_EQ(page->phase().kind(), ZadFlowPhase::Kind::cancelled);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("zad-project-feedback")), nullptr);
    // Losing the ready account falls back to the start screen; the flow keeps its phase.
    identity.setCloudAccount(std::nullopt);
    EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
    EXPECT_EQ(view->zadPhase().kind(), ZadFlowPhase::Kind::cancelled);

    identity.setCloudAccount(readyAccount());
    view->startWithZad();
    click(QStringLiteral("zad-project-back-button"));
    EXPECT_EQ(view->route(), MainWindowRoute::startScreen);
}

// A file's tables read into the open project show their progress under the top bar, and its
// Cancel, clicked, stops the import with the project as it was. With ZAVOVOZ_SCREENSHOT_DIR
// set, the workspace is saved there with the banner, light and dark, at both window sizes.
TEST_F(MainWindowViewTest, AnImportIntoTheProjectShowsItsProgressAndItsCancelKeepsTheProject)
{
    completeOnboarding();
    openProject();
    showView();
    ASSERT_EQ(view->route(), MainWindowRoute::workspace);
    const Workbook before = store->workbook();
    QByteArray bytes = "Order,Customer,Total\n";
    for (int i = 1; i <= 20000; ++i)
        bytes += QStringLiteral("A-%1,Customer %2,%3\n").arg(i).arg(i % 97).arg(i % 500).toUtf8();
    const QString path = folder.filePath(QStringLiteral("Orders.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const auto banner = [&] { return view->screen()->findChild<TableImportProgressBanner*>(); };
    ASSERT_NE(banner(), nullptr);
    EXPECT_FALSE(banner()->isVisible()) << "nothing imports yet";
    store->creation().importFile(QUrl::fromLocalFile(path));
    ASSERT_TRUE(banner()->isVisible());
    ASSERT_NE(banner()->content(), nullptr);
    EXPECT_EQ(banner()->content()->titleLabel()->text(), QStringLiteral("Importing file"));
    EXPECT_EQ(banner()->content()->messageLabel()->text(), QStringLiteral("Importing Orders.csv"));
    ASSERT_NE(banner()->content()->bar(), nullptr);
    EXPECT_TRUE(banner()->content()->bar()->isVisible());
    EXPECT_TRUE(banner()->cancelButton()->isEnabled());

    QTest::mouseClick(banner()->cancelButton(), Qt::LeftButton, {}, banner()->cancelButton()->rect().center());
    EXPECT_FALSE(banner()->cancelButton()->isEnabled()) << "a cancel under way cannot be repeated";
    ASSERT_TRUE(waitFor([&] { return !store->projectLibrary().tableImportProgress(); }));
    EXPECT_FALSE(banner()->isVisible());
    EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled import"));
    EXPECT_EQ(store->workbook(), before);
    EXPECT_FALSE(store->isDirty());

    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        ProjectImportProgress reading { QStringLiteral("Importing file"), QStringLiteral("Importing Orders.csv"),
            QString(), 0.6 };
        reading.canCancel = true;
        reading.recordsRead = 12000;
        ProjectImportProgress saving { QStringLiteral("Saving tables"), QStringLiteral("Importing Orders.csv"),
            QString(), 0.3 };
        saving.recordsRead = 20000;
        saving.recordsWritten = 6000;
        saving.recordCount = 20000;
        for (const auto& [name, shown] : { std::pair(QStringLiteral("table-import"), reading),
                 std::pair(QStringLiteral("table-import-saving"), saving) }) {
            store->projectLibrary().setTableImportProgress(shown);
            for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
                Appearance::instance().setMode(mode);
                for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                    view->resize(size);
                    QTest::qWait(50);
                    view->grab().save(QDir(shots).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                               .arg(name, Appearance::rawValue(mode))
                                                               .arg(size.width())
                                                               .arg(size.height())));
                }
            }
        }
        Appearance::instance().setMode(AppearanceMode::light);
        store->projectLibrary().setTableImportProgress(std::nullopt);
    }
}

// With ZAVOVOZ_SCREENSHOT_DIR set, the grabs are saved there to be looked at. The probe sits
// clear of the scroll bar, in the page margin.
TEST_F(MainWindowViewTest, TheSettingsPageAndOnboardingPaintThePageColourInTheWindow)
{
    showView();
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const bool settingsPage : { false, true }) {
            view->setShowingSettingsPage(settingsPage);
            QCoreApplication::processEvents();
            const QImage image = view->grab().toImage();
            const QString name = QStringLiteral("%1-%2.png")
                                     .arg(settingsPage ? QStringLiteral("settings") : QStringLiteral("onboarding"))
                                     .arg(Appearance::rawValue(mode));
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(name));
            EXPECT_EQ(image.pixelColor(image.width() - 40, 12), DesignTokens::appBackground.resolved())
                << name.toStdString();
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

} // namespace
} // namespace zavovoz::testing
