#pragma once
// The detail of the automations workspace: the builder of the store's selected automation, or
// the empty state with the starters while none is selected (also when the selection names an
// automation that is gone). The first time it comes on screen without a selection it selects
// the first automation in list order. It lives as long as the project's workspace, also while
// the tables are in front, and so does its conversation with the assistant: the empty state's
// assistant row opens the chat for an account that is set up, and otherwise leads to the
// cloud account first. An automation the chat adds is opened. Owned by its Qt parent; main
// thread.

#include "AutomationsWorkspace/AutomationBuilderView.h"
#include "AutomationsWorkspace/AutomationEmptyStateView.h"
#include "AutomationsWorkspace/AutomationZadChatHost.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace zavovoz {

class AutomationsNavigation;
class SpreadsheetStore;

class AutomationsWorkspaceDetailView : public QWidget {
    Q_OBJECT
public:
    AutomationsWorkspaceDetailView(
        SpreadsheetStore& store, AutomationsNavigation& navigation, QWidget* parent = nullptr);

    void selectFirstAutomationIfNeeded();
    // Once, the first time the view or the workspace holding it comes on screen: the first
    // automation is selected when none is.
    void appear();
    // The chat when the account is signed in, set up and in a team; else the cloud status.
    void openZadAutomations();

    // The builder on screen, or null while the empty state shows.
    AutomationBuilderView* builder() const { return m_builder; }
    AutomationEmptyStateView* emptyState() const { return m_emptyState; }
    AutomationZadChatHost& zadChat() const { return *m_zadChat; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();

    SpreadsheetStore& m_store;
    AutomationsNavigation& m_navigation;
    AutomationZadChatHost* m_zadChat;
    QStackedLayout* m_stack;
    QPointer<AutomationBuilderView> m_builder;
    QPointer<AutomationEmptyStateView> m_emptyState;
    bool m_didAppear = false;
    bool m_refreshPending = false;
};

} // namespace zavovoz
