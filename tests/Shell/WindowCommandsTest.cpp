#include "EventLoopWait.h"
#include "ScriptedFilePanels.h"
#include "StoreBuilder.h"

#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetProgressBar.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Shell/Commands/AppCommands.h"
#include "StartScreen/ImportProgressContent.h"
#include "StartScreen/OnboardingCompletion.h"
#include "StartScreen/StartScreenImportProgressOverlay.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/GridSessionModel.h"
#include "TestSupport/OrdersFile.h"
#include "TestSupport/TemporaryFolder.h"
#include "Workspace/MainWindowView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

class WindowCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = StoreBuilder(*repository, identity).filePanels(panels).build();
        const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            setHasCompletedOnboarding(settings, true);
        }
        identity.setHasLoadedInitialCloudData(true);
        // The window's menus take their record from its main view, as a project window's do.
        view = new MainWindowView(*store, updates, nullptr, settingsFile);
        window.setCentralWidget(view);
        commands = new AppCommands(window, {}, nullptr);
        commands->setFocusedCommands(view->focusedCommands());
        QObject::connect(view, &MainWindowView::focusedCommandsChanged, commands,
            [this] { commands->setFocusedCommands(view->focusedCommands()); });
        window.resize(1180, 760);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // The view reads the store until it is gone.
        delete window.takeCentralWidget();
    }

    QAction* item(const QString& title) const
    {
        for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    TemporaryFolder folder;
    CloudIdentityModel identity;
    std::unique_ptr<ProjectRepository> repository;
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    std::unique_ptr<SpreadsheetStore> store;
    UpdateController updates { QStringList(), UpdateController::feedUpdaterFactory() };
    QMainWindow window;
    MainWindowView* view = nullptr;
    AppCommands* commands = nullptr;
};

TEST_F(WindowCommandsTest, MenuShortcutsDriveTheWindowsStore)
{
    // Settings needs no project.
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(view->isShowingSettingsPage());
    view->closeSettingsPage();
    // Sections switch only while a project is open.
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);

    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_N));
    ASSERT_TRUE(waitUntil([&] { return store->hasActiveDocument(); }));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);

    const QString exported = folder.filePath(QStringLiteral("Export.csv"));
    panels->saveAnswers.append(QUrl::fromLocalFile(exported));
    item(QStringLiteral("Export CSV..."))->trigger();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(exported); }));
    ASSERT_EQ(panels->saveRequests.size(), 1);
    EXPECT_EQ(panels->saveRequests.first().types.first().extension, QStringLiteral("csv"));
}

TEST_F(WindowCommandsTest, FindIsOfferedWhileTheViewBarIsOnScreenAndCtrlFFocusesItsSearch)
{
    QAction* find = item(QStringLiteral("Find"));
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->isEnabled());

    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_N));
    ASSERT_TRUE(waitUntil([&] { return store->hasActiveDocument() && find->isEnabled(); }));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        field = window.findChild<QLineEdit*>(QStringLiteral("view-search-field"));
        return field != nullptr;
    }));
    EXPECT_FALSE(field->isVisible());
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_F));
    // The window's focus widget: the focus itself needs the window to be the active one.
    ASSERT_TRUE(waitUntil([&] { return field->isVisible() && window.focusWidget() == field; }));

    // The automations workspace has no view bar on screen: Find goes with it.
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_TRUE(waitUntil([&] { return !find->isEnabled(); }));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(waitUntil([&] { return find->isEnabled(); }));
}

TEST_F(WindowCommandsTest, OpenMakesAProjectOfTheChosenFile)
{
    const QString csv = folder.filePath(QStringLiteral("Contacts.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,City\nAda,London\nGrace,Arlington\n");
    file.close();
    panels->openAnswers.append(QUrl::fromLocalFile(csv));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_TRUE(waitUntil([&] { return store->hasActiveDocument(); }, 10000));
    EXPECT_EQ(store->documentTitle(), QStringLiteral("Contacts"));
    EXPECT_EQ(panels->openTypes.size(), 1);

    // With the window's view gone the record's closures do nothing.
    const ZavovozFocusedCommands record = *commands->focusedCommands();
    delete window.takeCentralWidget();
    record.newProject();
    record.showAutomationsWorkspace();
    EXPECT_EQ(store->documentTitle(), QStringLiteral("Contacts"));
}

TEST_F(WindowCommandsTest, OpenFromInsideAProjectShowsTheImportProgressWithItsCancelOverTheProject)
{
    const QUuid current = repository->createBlankProject();
    store->openProject(current, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->hasActiveDocument() && !store->isFullWorkbookLoading(); }));
    ASSERT_EQ(view->route(), MainWindowRoute::workspace);
    const auto writeOrders = [&](const QString& name) { return writeOrdersFile(folder.filePath(name), 12'000); };
    const auto overlay = [&] { return view->importProgressOverlay(); };
    const auto shown = [&] { return overlay() && overlay()->isVisible(); };

    // Cancelled while it reads: nothing is left of it and the project stays.
    panels->openAnswers.append(writeOrders(QStringLiteral("Orders.csv")));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_TRUE(shown());
    EXPECT_EQ(overlay()->content()->titleLabel()->text(), QStringLiteral("Importing file"));
    EXPECT_EQ(overlay()->content()->messageLabel()->text(), QStringLiteral("Importing Orders.csv"));
    EXPECT_EQ(overlay()->geometry(), view->rect());
    ASSERT_NE(overlay()->cancelButton(), nullptr);
    EXPECT_TRUE(overlay()->cancelButton()->isVisible());
    EXPECT_TRUE(overlay()->cancelButton()->isEnabled());
    QTest::mouseClick(overlay()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !overlay(); }, 30000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled import"));
    EXPECT_EQ(store->activeProjectID(), current);
    EXPECT_EQ(repository->listProjects().size(), 1);

    // Left to run: the bar follows the read and the write, then the new project opens.
    panels->openAnswers.append(writeOrders(QStringLiteral("Orders.csv")));
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_TRUE(shown());
    ASSERT_TRUE(waitUntil(
        [&] {
            return shown() && overlay()->content()->titleLabel()->text() == QStringLiteral("Creating project")
                && overlay()->content()->bar() && overlay()->content()->bar()->isVisible();
        },
        30000));
    EXPECT_EQ(view->route(), MainWindowRoute::workspace);
    if (const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR"); !shots.isEmpty()) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                window.resize(size);
                QTest::qWait(30);
                window.grab().save(QDir(shots).filePath(QStringLiteral("import-progress-in-project-%1-%2x%3.png")
                                                            .arg(Appearance::rawValue(mode))
                                                            .arg(size.width())
                                                            .arg(size.height())));
            }
        }
        Appearance::instance().setMode(AppearanceMode::light);
    }
    ASSERT_TRUE(waitUntil([&] { return store->documentTitle() == QStringLiteral("Orders"); }, 60000));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(repository->listProjects().size(), 2);
}

} // namespace
