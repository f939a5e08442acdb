#pragma once
// The menu bar of one window: the application's commands with their shortcuts (Ctrl where
// the desktop convention has Command). Every item but New Project Window acts on the record
// the window publishes and is disabled while there is none; New Project Window opens a
// window without a project that does not reopen the latest one. With an update controller
// (none in self-check launches) the update item stands first and the update button sits at
// the bar's right end. Owned by its window (a child QObject); main thread.

#include "AppServices/ZavovozFocusedCommands.h"
#include "Shell/Commands/ProjectWindowValue.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;

namespace zavovoz {

class UpdateController;

class AppCommands : public QObject {
    Q_OBJECT
public:
    struct Actions {
        // Opens a project window with the value (the delegate's open-window action).
        std::function<void(const ProjectWindowValue&)> openWindow;
        // The application's quit sequence; no Quit item without it.
        std::function<void()> quit;
    };

    // Builds the menu bar of `window`. `updates` may be null.
    AppCommands(QMainWindow& window, Actions actions, UpdateController* updates);

    // The window's record, or none when the window shows nothing that acts (read afresh by
    // every item when it is chosen).
    void setFocusedCommands(std::optional<ZavovozFocusedCommands> commands);
    const std::optional<ZavovozFocusedCommands>& focusedCommands() const { return m_focused; }

    // The items that act on the record, in menu order.
    const QList<QAction*>& focusedActions() const { return m_focusedActions; }
    QAction* newProjectWindowAction() const { return m_newProjectWindow; }

private:
    QAction* addFocusedItem(QMenu* menu, const QString& title, const QKeySequence& shortcut,
        std::function<void()> ZavovozFocusedCommands::*command);
    void updateEnablement();

    Actions m_actions;
    std::optional<ZavovozFocusedCommands> m_focused;
    QList<QAction*> m_focusedActions;
    QList<std::function<void()> ZavovozFocusedCommands::*> m_focusedCommands; // one per focused action
    QAction* m_newProjectWindow = nullptr;
};

} // namespace zavovoz
