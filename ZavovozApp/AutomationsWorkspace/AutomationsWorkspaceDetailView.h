#pragma once
// The detail of the automations workspace: the builder of the store's selected automation, or
// the empty state with the starters while none is selected (also when the selection names an
// automation that is gone). The first time it comes on screen without a selection it selects
// the first automation in list order. It lives as long as the project's workspace, also while
// the tables are in front. Owned by its Qt parent; main thread.

#include "AutomationsWorkspace/AutomationBuilderView.h"
#include "AutomationsWorkspace/AutomationEmptyStateView.h"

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

    // The builder on screen, or null while the empty state shows.
    AutomationBuilderView* builder() const { return m_builder; }
    AutomationEmptyStateView* emptyState() const { return m_emptyState; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();

    SpreadsheetStore& m_store;
    AutomationsNavigation& m_navigation;
    QStackedLayout* m_stack;
    QPointer<AutomationBuilderView> m_builder;
    QPointer<AutomationEmptyStateView> m_emptyState;
    bool m_didAppear = false;
    bool m_refreshPending = false;
};

} // namespace zavovoz
