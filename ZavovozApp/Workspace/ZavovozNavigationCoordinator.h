#pragma once
// The navigation state of one project window that the workspace's views bind to: the
// workspace shown, the selected table and view, the selected automation and the hook through
// which Find reaches the view bar's search field. The store stays the source of truth: the
// coordinator copies its state (syncWithStore) and forwards requests to the store's
// operations, then copies the result back; it never changes the workbook itself. Every
// observed value notifies only when it really changes.
// One per window, owned by the window's main view; the store is held weakly; main thread only.

#include "Store/Models/GridSessionValues.h"
#include "Workspace/Navigation/WorkspaceNavigation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;
struct Automation;

// "tables" and "automations".
QString workspaceRouteRawValue(WorkspaceRoute route);
// tables is the store's data section.
SpreadsheetWorkspaceSection workspaceSectionOf(WorkspaceRoute route);
WorkspaceRoute workspaceRouteOf(SpreadsheetWorkspaceSection section);

struct TablesNavigationSelection {
    QUuid tableID;
    QUuid viewID;

    // Two new random identifiers, which match no table and no view.
    static TablesNavigationSelection fresh();
    // The store's active table and that table's active view.
    static TablesNavigationSelection activePair(const SpreadsheetStore& store);
    friend bool operator==(const TablesNavigationSelection&, const TablesNavigationSelection&) = default;
};

class ZavovozNavigationCoordinator : public WorkspaceNavigation {
    Q_OBJECT
public:
    enum class AutomationPush { sectionOnly, includingAutomation };

    explicit ZavovozNavigationCoordinator(QObject* parent = nullptr);

    WorkspaceRoute workspace() const override { return m_workspace; }
    const TablesNavigationSelection& tablesSelection() const { return m_tablesSelection; }
    const std::optional<QUuid>& automationID() const { return m_automationID; }
    const QVariantList& detailPath() const { return m_detailPath; }
    SpreadsheetStore* store() const;

    // Bindings: these change only the coordinator, never the store.
    void setWorkspace(WorkspaceRoute route);
    void setTablesSelection(const TablesNavigationSelection& selection);
    void setAutomationID(const std::optional<QUuid>& automationID);
    void setDetailPath(const QVariantList& path);
    // The window links its store while a project is open.
    void setStore(SpreadsheetStore* store);

    // Installed by the view bar while it is on screen; Find calls it when present and is
    // offered only then.
    const std::function<void()>& requestSearchFocus() const { return m_requestSearchFocus; }
    void setRequestSearchFocus(std::function<void()> callback) override;

    // Copies route, automation and table selection from `store`, which is only read.
    void syncWithStore(SpreadsheetStore& store);
    void selectWorkspace(WorkspaceRoute route) override;
    void selectTable(const QUuid& tableID);
    void selectView(const QUuid& viewID) override;
    // None clears the store's selection; an unknown identifier leaves the store as it was.
    void selectAutomation(const std::optional<QUuid>& automationID);
    // Hands the coordinator's route, and with includingAutomation its automation, to the store.
    void pushToStore(AutomationPush push);
    // Detached again: no store, tables, no automation, empty path, a fresh selection.
    void reset();

    // The selected identifier when an automation has it, else the first automation in list
    // order (order, creation time, identifier text), else none.
    static std::optional<QUuid> resolvedAutomationID(
        const std::optional<QUuid>& selectedID, const QList<Automation>& automations);

signals:
    void tablesSelectionChanged();
    void automationIDChanged();
    void detailPathChanged();
    void storeChanged();
    // Emitted when an action is installed or removed, not when one replaces another.
    void requestSearchFocusChanged();

private:
    void copyActivePair(const SpreadsheetStore& store);

    WorkspaceRoute m_workspace = WorkspaceRoute::tables;
    TablesNavigationSelection m_tablesSelection = TablesNavigationSelection::fresh();
    std::optional<QUuid> m_automationID;
    QVariantList m_detailPath;
    std::function<void()> m_requestSearchFocus;
    QPointer<SpreadsheetStore> m_store;
};

} // namespace zavovoz
