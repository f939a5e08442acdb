#include "AutomationsWorkspace/AutomationsWorkspaceDetailView.h"

#include "AutomationEditor/AutomationSidebarSection.h"
#include "AutomationsWorkspace/AutomationEmptyStateView.h"
#include "AutomationsWorkspace/AutomationsNavigation.h"
#include "Model/Workbook.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/GridSessionModel.h"

#include <QStackedLayout>
#include <algorithm>

namespace zavovoz {

AutomationsWorkspaceDetailView::AutomationsWorkspaceDetailView(
    SpreadsheetStore& store, AutomationsNavigation& navigation, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_navigation(navigation)
    , m_zadChat(new AutomationZadChatHost(store, *this))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("automations-workspace"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    connect(&store, &SpreadsheetStore::workbookChanged, this, &AutomationsWorkspaceDetailView::scheduleRefresh);
    connect(&store.gridSession(), &GridSessionModel::selectedAutomationIDChanged, this,
        &AutomationsWorkspaceDetailView::scheduleRefresh);
    connect(m_zadChat, &AutomationZadChatHost::automationAdded, &m_navigation, &AutomationsNavigation::openAutomation);
    refresh();
}

void AutomationsWorkspaceDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appear();
}

void AutomationsWorkspaceDetailView::appear()
{
    if (m_didAppear)
        return;
    m_didAppear = true;
    selectFirstAutomationIfNeeded();
}

void AutomationsWorkspaceDetailView::selectFirstAutomationIfNeeded()
{
    if (m_store.gridSession().selectedAutomationID())
        return;
    const QList<Automation> automations = m_store.workbook().automations();
    if (automations.isEmpty())
        return;
    const auto first = std::min_element(
        automations.begin(), automations.end(), [](const Automation& a, const Automation& b) { return a.precedes(b); });
    m_navigation.selectAutomation(first->id);
}

void AutomationsWorkspaceDetailView::openZadAutomations()
{
    // The project itself may be local: only the account matters.
    const ZavovozCloudAccessPolicy policy = m_store.editGate().cloudAccessPolicy();
    if (!policy.isAccountReady()) {
        m_store.cloudBridge().openCloudStatus(policy);
        return;
    }
    m_zadChat->show();
}

void AutomationsWorkspaceDetailView::scheduleRefresh()
{
    // The empty state's buttons select what they create; they must outlive their click.
    queueAutomationFormRebuild(this, m_refreshPending, [this] { refresh(); });
}

void AutomationsWorkspaceDetailView::refresh()
{
    const std::optional<Automation> selected = m_store.automationEditing().selectedAutomation();
    if (selected) {
        if (m_emptyState) {
            m_emptyState->deleteLater();
            m_emptyState = nullptr;
        }
        if (m_builder) {
            m_builder->setAutomation(*selected);
            return;
        }
        m_builder = new AutomationBuilderView(m_store, *selected, this);
        connect(&m_builder->zadChat(), &AutomationZadChatHost::automationAdded, &m_navigation,
            &AutomationsNavigation::openAutomation);
        m_stack->addWidget(m_builder);
        m_stack->setCurrentWidget(m_builder);
        return;
    }
    if (m_builder) {
        m_builder->deleteLater();
        m_builder = nullptr;
    }
    if (m_emptyState)
        return;
    m_emptyState = new AutomationEmptyStateView([this] { openZadAutomations(); },
        [this] { AutomationsNavigation::createAndOpenAutomation(m_store, m_navigation); },
        [this](AutomationStarterTemplate starter) {
            AutomationsNavigation::createAndOpenAutomation(m_store, m_navigation, starter);
        },
        this);
    m_stack->addWidget(m_emptyState);
    m_stack->setCurrentWidget(m_emptyState);
}

} // namespace zavovoz
