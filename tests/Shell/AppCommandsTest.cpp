#include "Shell/Commands/AppCommands.h"
#include "AppServices/Updates/UpdateController.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace zavovoz;

namespace {

// An updater that never checks: the menu only needs its availability.
class IdleUpdater : public SoftwareUpdater {
public:
    void start() override { started = true; }
    bool isStarted() const override { return started; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void checkForUpdateInformation() override { }
    void checkForUpdates() override { }
    bool canCheckForUpdates() const override { return started; }
    bool started = false;
};

// A project window with its menu bar; every closure of its record counts its calls by name.
struct CommandWindow {
    explicit CommandWindow(UpdateController* updates = nullptr)
    {
        AppCommands::Actions actions;
        actions.openWindow = [this](const ProjectWindowValue& value) { opened.append(value); };
        actions.quit = [this] { calls.append(QStringLiteral("quit")); };
        commands = new AppCommands(window, actions, updates);
        window.resize(400, 300);
    }

    void publish()
    {
        const auto record
            = [this](const char* name) { return [this, name] { calls.append(QString::fromLatin1(name)); }; };
        commands->setFocusedCommands(ZavovozFocusedCommands { record("newProject"), record("openDocument"),
            record("exportCSV"), record("exportXLSX"), record("showSettings"), record("showLocalAISetup"),
            record("runLocalAI"), record("cancelLocalAI"), record("showTablesWorkspace"),
            record("showAutomationsWorkspace"), record("focusSearch") });
    }

    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QAction* item(const QString& title) const
    {
        for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction* menu : window.menuBar()->actions())
            titles.append(menu->text());
        return titles;
    }

    QMainWindow window;
    AppCommands* commands = nullptr;
    QStringList calls;
    QList<ProjectWindowValue> opened;
};

struct Item {
    const char* title;
    QKeySequence shortcut;
    const char* call; // the closure it calls; none for New Project Window
};

const QList<Item>& items()
{
    static const QList<Item> table {
        { "Settings", QKeySequence(Qt::CTRL | Qt::Key_Comma), "showSettings" },
        { "New Project", QKeySequence(Qt::CTRL | Qt::Key_N), "newProject" },
        { "Open...", QKeySequence(Qt::CTRL | Qt::Key_O), "openDocument" },
        { "Export CSV...", QKeySequence(), "exportCSV" },
        { "Export XLSX...", QKeySequence(), "exportXLSX" },
        { "Find", QKeySequence(Qt::CTRL | Qt::Key_F), "focusSearch" },
        { "Local AI...", QKeySequence(), "showLocalAISetup" },
        { "Tables", QKeySequence(Qt::CTRL | Qt::Key_1), "showTablesWorkspace" },
        { "Automations", QKeySequence(Qt::CTRL | Qt::Key_2), "showAutomationsWorkspace" },
    };
    return table;
}

TEST(AppCommandsTest, ItemsCarryTheirShortcutsAndCallTheirClosures)
{
    CommandWindow project;
    EXPECT_EQ(project.menuTitles(),
        (QStringList { QStringLiteral("Zavovoz"), QStringLiteral("File"), QStringLiteral("Edit"),
            QStringLiteral("Local AI"), QStringLiteral("Workspace") }));
    project.publish();
    for (const Item& item : items()) {
        SCOPED_TRACE(item.title);
        QAction* action = project.item(QString::fromLatin1(item.title));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), item.shortcut);
        EXPECT_TRUE(action->isEnabled());
        project.calls.clear();
        action->trigger();
        EXPECT_EQ(project.calls, QStringList { QString::fromLatin1(item.call) });
    }
    EXPECT_EQ(
        project.item(QStringLiteral("New Project Window"))->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(project.item(QStringLiteral("Check for Updates...")), nullptr); // no controller given
    EXPECT_EQ(project.window.menuBar()->cornerWidget(Qt::TopRightCorner), nullptr);
}

TEST(AppCommandsTest, ShortcutsReachOnlyTheActiveWindowsRecord)
{
    CommandWindow first;
    CommandWindow second;
    first.publish();
    second.publish();
    ASSERT_TRUE(second.showActive());
    ASSERT_TRUE(first.showActive());
    for (const Item& item : items()) {
        if (item.shortcut.isEmpty())
            continue;
        SCOPED_TRACE(item.title);
        first.calls.clear();
        QTest::keySequence(&first.window, item.shortcut);
        EXPECT_EQ(first.calls, QStringList { QString::fromLatin1(item.call) });
    }
    EXPECT_TRUE(second.calls.isEmpty());
}

TEST(AppCommandsTest, WithoutARecordOnlyNewProjectWindowActs)
{
    CommandWindow settingsLike;
    ASSERT_TRUE(settingsLike.showActive());
    for (const Item& item : items()) {
        QAction* action = settingsLike.item(QString::fromLatin1(item.title));
        EXPECT_FALSE(action->isEnabled()) << item.title;
        if (!item.shortcut.isEmpty())
            QTest::keySequence(&settingsLike.window, item.shortcut);
    }
    EXPECT_TRUE(settingsLike.calls.isEmpty());

    EXPECT_TRUE(settingsLike.item(QStringLiteral("New Project Window"))->isEnabled());
    QTest::keySequence(&settingsLike.window, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    settingsLike.item(QStringLiteral("New Project Window"))->trigger();
    ASSERT_EQ(settingsLike.opened.size(), 2);
    for (const ProjectWindowValue& value : settingsLike.opened) {
        EXPECT_FALSE(value.projectID.has_value());
        EXPECT_FALSE(value.opensLatestProject);
    }
    EXPECT_NE(settingsLike.opened.first().instanceID, settingsLike.opened.last().instanceID);

    // A record published later enables the items; withdrawing it disables them again.
    settingsLike.publish();
    EXPECT_TRUE(settingsLike.item(QStringLiteral("Tables"))->isEnabled());
    settingsLike.commands->setFocusedCommands(std::nullopt);
    EXPECT_FALSE(settingsLike.item(QStringLiteral("Tables"))->isEnabled());
}

TEST(AppCommandsTest, AnItemWhoseCommandTheWindowLeavesEmptyIsDisabled)
{
    CommandWindow project;
    ZavovozFocusedCommands record;
    record.newProject = [&project] { project.calls.append(QStringLiteral("newProject")); };
    project.commands->setFocusedCommands(record);
    EXPECT_TRUE(project.item(QStringLiteral("New Project"))->isEnabled());
    EXPECT_FALSE(project.item(QStringLiteral("Settings"))->isEnabled());
    EXPECT_FALSE(project.item(QStringLiteral("Find"))->isEnabled());
    project.item(QStringLiteral("Find"))->trigger();
    EXPECT_TRUE(project.calls.isEmpty());
}

TEST(AppCommandsTest, UpdateItemStandsFirstAndFollowsTheUpdater)
{
    struct Case {
        QStringList arguments;
        bool enabled;
    };
    const QList<Case> cases {
        { { QStringLiteral("zavovoz") }, true },
        // The updater exists but is not started in a verification launch: the item stays, disabled.
        { { QStringLiteral("zavovoz"), QStringLiteral("--zavovoz-verification-root"), QStringLiteral("/tmp/x") },
            false },
    };
    for (const Case& c : cases) {
        UpdateController updates(c.arguments, [](SoftwareUpdaterDelegate&) { return std::make_unique<IdleUpdater>(); });
        CommandWindow project(&updates);
        const QList<QAction*> application = project.window.menuBar()->actions().first()->menu()->actions();
        ASSERT_FALSE(application.isEmpty());
        EXPECT_EQ(application.first()->text(), QStringLiteral("Check for Updates..."));
        EXPECT_EQ(application.first()->isEnabled(), c.enabled);
        // The update button is the start screen's and the workspace top bar's, not the menu bar's.
        EXPECT_EQ(project.window.menuBar()->cornerWidget(Qt::TopRightCorner), nullptr);
    }
}

} // namespace
