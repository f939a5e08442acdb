#include "Shell/Commands/AppCommands.h"

#include "AppServices/Updates/UpdateController.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace zavovoz {

AppCommands::AppCommands(QMainWindow& window, Actions actions, UpdateController* updates)
    : QObject(&window)
    , m_actions(std::move(actions))
{
    using C = ZavovozFocusedCommands;
    QMenuBar* bar = window.menuBar();

    // The desktop has no application menu of its own; the first menu plays its part.
    QMenu* application = bar->addMenu(QStringLiteral("Zavovoz"));
    if (updates) {
        application->addAction(updates->makeCheckForUpdatesAction(application));
        application->setToolTipsVisible(true);
        application->addSeparator();
    }
    addFocusedItem(application, QStringLiteral("Settings"), QKeySequence(Qt::CTRL | Qt::Key_Comma), &C::showSettings);
    if (m_actions.quit) {
        application->addSeparator();
        QAction* quit = application->addAction(QStringLiteral("Quit Zavovoz"));
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        connect(quit, &QAction::triggered, this, [this] { m_actions.quit(); });
    }

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    addFocusedItem(file, QStringLiteral("New Project"), QKeySequence(Qt::CTRL | Qt::Key_N), &C::newProject);
    m_newProjectWindow = file->addAction(QStringLiteral("New Project Window"));
    m_newProjectWindow->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    connect(m_newProjectWindow, &QAction::triggered, this, [this] {
        if (m_actions.openWindow)
            m_actions.openWindow(ProjectWindowValue::makeNew(LatestProjectChoice::leaveClosed));
    });
    addFocusedItem(file, QStringLiteral("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), &C::openDocument);
    file->addSeparator();
    addFocusedItem(file, QStringLiteral("Export CSV..."), {}, &C::exportCSV);
    addFocusedItem(file, QStringLiteral("Export XLSX..."), {}, &C::exportXLSX);

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    addFocusedItem(edit, QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F), &C::focusSearch);

    QMenu* localAI = bar->addMenu(QStringLiteral("Local AI"));
    addFocusedItem(localAI, QStringLiteral("Local AI..."), {}, &C::showLocalAISetup);
    addFocusedItem(localAI, QStringLiteral("Run Local AI"), {}, &C::runLocalAI);
    addFocusedItem(localAI, QStringLiteral("Cancel Local AI"), {}, &C::cancelLocalAI);

    QMenu* workspace = bar->addMenu(QStringLiteral("Workspace"));
    addFocusedItem(workspace, QStringLiteral("Tables"), QKeySequence(Qt::CTRL | Qt::Key_1), &C::showTablesWorkspace);
    addFocusedItem(
        workspace, QStringLiteral("Automations"), QKeySequence(Qt::CTRL | Qt::Key_2), &C::showAutomationsWorkspace);

    updateEnablement();
}

void AppCommands::setFocusedCommands(std::optional<ZavovozFocusedCommands> commands)
{
    m_focused = std::move(commands);
    updateEnablement();
}

QAction* AppCommands::addFocusedItem(QMenu* menu, const QString& title, const QKeySequence& shortcut,
    std::function<void()> ZavovozFocusedCommands::*command)
{
    QAction* action = menu->addAction(title);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, command] {
        // Read at the moment of choosing: the record may have changed since the menu was built.
        if (m_focused && (*m_focused.*command))
            (*m_focused.*command)();
    });
    m_focusedActions.append(action);
    m_focusedCommands.append(command);
    return action;
}

void AppCommands::updateEnablement()
{
    // Disabled actions also keep their shortcuts from firing. A command the window leaves
    // empty is one it cannot offer yet, so its item is disabled rather than doing nothing.
    for (qsizetype i = 0; i < m_focusedActions.size(); ++i)
        m_focusedActions[i]->setEnabled(m_focused && bool(*m_focused.*m_focusedCommands[i]));
}

} // namespace zavovoz
