#pragma once
// The window's navigation as the coordinator does it: the highlight follows the store.

#include "AutomationsWorkspace/AutomationsNavigation.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/GridSessionModel.h"

namespace zavovoz::testing {

class StoreNavigation final : public AutomationsNavigation {
public:
    explicit StoreNavigation(SpreadsheetStore& store)
        : m_store(store)
    {
        connect(&store.gridSession(), &GridSessionModel::selectedAutomationIDChanged, this,
            [this] { highlight(m_store.gridSession().selectedAutomationID()); });
    }
    std::optional<QUuid> highlightedAutomationID() const override { return m_highlighted; }
    void selectAutomation(const std::optional<QUuid>& automationID) override
    {
        m_store.automationEditing().selectAutomation(automationID);
        highlight(m_store.gridSession().selectedAutomationID());
    }
    void openAutomation(const QUuid& automationID) override
    {
        m_store.entryOperations().navigateWorkspace(SpreadsheetWorkspaceSection::automations, automationID, true);
        highlight(automationID);
    }

private:
    void highlight(const std::optional<QUuid>& id)
    {
        if (m_highlighted == id)
            return;
        m_highlighted = id;
        emit highlightedAutomationChanged();
    }

    SpreadsheetStore& m_store;
    std::optional<QUuid> m_highlighted;
};

} // namespace zavovoz::testing
