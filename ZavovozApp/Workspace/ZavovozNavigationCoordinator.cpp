#include "Workspace/ZavovozNavigationCoordinator.h"

#include "Model/Automation/Automation.h"
#include "Model/Workbook.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreViews.h"

#include <algorithm>

namespace zavovoz {

QString workspaceRouteRawValue(WorkspaceRoute route)
{
    return route == WorkspaceRoute::automations ? QStringLiteral("automations") : QStringLiteral("tables");
}

SpreadsheetWorkspaceSection workspaceSectionOf(WorkspaceRoute route)
{
    return route == WorkspaceRoute::automations ? SpreadsheetWorkspaceSection::automations
                                                : SpreadsheetWorkspaceSection::data;
}

WorkspaceRoute workspaceRouteOf(SpreadsheetWorkspaceSection section)
{
    return section == SpreadsheetWorkspaceSection::automations ? WorkspaceRoute::automations : WorkspaceRoute::tables;
}

TablesNavigationSelection TablesNavigationSelection::fresh() { return { QUuid::createUuid(), QUuid::createUuid() }; }

TablesNavigationSelection TablesNavigationSelection::activePair(const SpreadsheetStore& store)
{
    // The workbook keeps its active index inside its tables, so there is always a pair.
    const SpreadsheetSheet& table = store.workbook().activeSheet();
    return { table.id(), table.activeView().id };
}

ZavovozNavigationCoordinator::ZavovozNavigationCoordinator(QObject* parent)
    : WorkspaceNavigation(parent)
{
}

SpreadsheetStore* ZavovozNavigationCoordinator::store() const { return m_store.data(); }

void ZavovozNavigationCoordinator::setWorkspace(WorkspaceRoute route)
{
    if (m_workspace == route)
        return;
    m_workspace = route;
    emit workspaceChanged();
}

void ZavovozNavigationCoordinator::setTablesSelection(const TablesNavigationSelection& selection)
{
    if (m_tablesSelection == selection)
        return;
    m_tablesSelection = selection;
    emit tablesSelectionChanged();
}

void ZavovozNavigationCoordinator::setAutomationID(const std::optional<QUuid>& automationID)
{
    if (m_automationID == automationID)
        return;
    m_automationID = automationID;
    emit automationIDChanged();
}

void ZavovozNavigationCoordinator::setDetailPath(const QVariantList& path)
{
    if (m_detailPath == path)
        return;
    m_detailPath = path;
    emit detailPathChanged();
}

void ZavovozNavigationCoordinator::setStore(SpreadsheetStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void ZavovozNavigationCoordinator::setRequestSearchFocus(std::function<void()> callback)
{
    const bool had = bool(m_requestSearchFocus);
    m_requestSearchFocus = std::move(callback);
    if (had != bool(m_requestSearchFocus))
        emit requestSearchFocusChanged();
}

void ZavovozNavigationCoordinator::copyActivePair(const SpreadsheetStore& store)
{
    setTablesSelection(TablesNavigationSelection::activePair(store));
}

void ZavovozNavigationCoordinator::syncWithStore(SpreadsheetStore& store)
{
    const GridSessionModel& session = store.gridSession();
    setWorkspace(workspaceRouteOf(session.workspaceSection()));
    setAutomationID(resolvedAutomationID(session.selectedAutomationID(), store.workbook().automations()));
    copyActivePair(store);
}

void ZavovozNavigationCoordinator::selectWorkspace(WorkspaceRoute route)
{
    if (m_workspace == route)
        return;
    setWorkspace(route);
    if (!m_store)
        return;
    const SpreadsheetWorkspaceSection section = workspaceSectionOf(route);
    if (m_store->gridSession().workspaceSection() != section)
        m_store->gridSession().setWorkspaceSection(section);
}

void ZavovozNavigationCoordinator::selectTable(const QUuid& tableID)
{
    if (!m_store)
        return;
    SpreadsheetStore& store = *m_store;
    if (const std::optional<qsizetype> index = store.workbook().indexOfSheet(tableID)) {
        // Behind operations that wait for the whole workbook, the switch waits in their line.
        const qsizetype at = *index;
        if (store.opening().admitNavigation([&store, at] { store.selection().selectSheet(at); }))
            store.selection().selectSheet(at);
        copyActivePair(store);
        return;
    }
    copyActivePair(store);
    syncWithStore(store);
}

void ZavovozNavigationCoordinator::selectView(const QUuid& viewID)
{
    if (!m_store)
        return;
    m_store->views().selectView(viewID);
    copyActivePair(*m_store);
}

void ZavovozNavigationCoordinator::selectAutomation(const std::optional<QUuid>& automationID)
{
    if (!m_store)
        return;
    SpreadsheetStore& store = *m_store;
    const QList<Automation>& automations = store.workbook().automations();
    const bool known = !automationID
        || std::any_of(automations.begin(), automations.end(),
            [&](const Automation& automation) { return automation.id == *automationID; });
    if (known)
        store.entryOperations().navigateWorkspace(std::nullopt, automationID, true);
    // Copied as the store holds it, not resolved.
    setAutomationID(store.gridSession().selectedAutomationID());
}

void ZavovozNavigationCoordinator::pushToStore(AutomationPush push)
{
    if (!m_store)
        return;
    m_store->entryOperations().navigateWorkspace(
        workspaceSectionOf(m_workspace), m_automationID, push == AutomationPush::includingAutomation);
}

void ZavovozNavigationCoordinator::reset()
{
    setStore(nullptr);
    setWorkspace(WorkspaceRoute::tables);
    setAutomationID(std::nullopt);
    setDetailPath({});
    setTablesSelection(TablesNavigationSelection::fresh());
}

std::optional<QUuid> ZavovozNavigationCoordinator::resolvedAutomationID(
    const std::optional<QUuid>& selectedID, const QList<Automation>& automations)
{
    if (automations.isEmpty())
        return std::nullopt;
    if (selectedID) {
        for (const Automation& automation : automations) {
            if (automation.id == *selectedID)
                return selectedID;
        }
    }
    // The stored list may not be in list order: pick the first by the list's own rule.
    const auto first = std::min_element(
        automations.begin(), automations.end(), [](const Automation& a, const Automation& b) { return a.precedes(b); });
    return first->id;
}

} // namespace zavovoz
