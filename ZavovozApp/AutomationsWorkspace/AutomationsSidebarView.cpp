#include "AutomationsWorkspace/AutomationsSidebarView.h"

#include "AutomationEditor/AutomationSidebarSection.h"
#include "AutomationsWorkspace/AutomationListRow.h"
#include "AutomationsWorkspace/AutomationsNavigation.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/SheetLabel.h"
#include "Model/Workbook.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudSessionModel.h"

#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace zavovoz {

namespace {

QList<Automation> inListOrder(QList<Automation> automations)
{
    std::stable_sort(
        automations.begin(), automations.end(), [](const Automation& a, const Automation& b) { return a.precedes(b); });
    return automations;
}

} // namespace

AutomationsSidebarView::AutomationsSidebarView(
    SpreadsheetStore& store, AutomationsNavigation& navigation, int sidebarTopPadding, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_navigation(navigation)
{
    setObjectName(QStringLiteral("automations-sidebar"));
    setFixedWidth(width);
    Appearance::repaintOnChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new SheetLabel(
        QStringLiteral("Automations"), DesignTokens::sidebarHeaderFont, DesignTokens::textTertiary, this);
    title->setObjectName(QStringLiteral("automations-sidebar-title"));
    auto* titleInsets = new QVBoxLayout;
    titleInsets->setContentsMargins(24, sidebarTopPadding, 24, 8);
    titleInsets->addWidget(title);
    column->addLayout(titleInsets);

    auto* createLabel
        = new SheetLabel(QStringLiteral("New automation"), DesignTokens::sidebarFont, DesignTokens::textSecondary);
    m_createRow = new SheetSidebarButtonRow(false, 28, 12, DesignTokens::textSecondary, QStringLiteral("plus"),
        DesignTokens::textTertiary, createLabel, nullptr, this);
    m_createRow->setObjectName(QStringLiteral("automations-new-automation"));
    m_createRow->setToolTip(QStringLiteral("Create new automation"));
    m_createRow->setAccessibleName(QStringLiteral("New automation"));
    connect(m_createRow, &QAbstractButton::clicked, this,
        [this] { AutomationsNavigation::createAndOpenAutomation(m_store, m_navigation); });
    auto* createInsets = new QVBoxLayout;
    createInsets->setContentsMargins(8, 0, 8, 4);
    createInsets->addWidget(m_createRow);
    column->addLayout(createInsets);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("automations-sidebar-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listPage = new QWidget;
    m_list = new QVBoxLayout(listPage);
    m_list->setContentsMargins(8, 0, 8, 0);
    m_list->setSpacing(0);
    m_list->addStretch(1);
    scroll->setWidget(listPage);
    // The sidebar paints the background; the scroll area would fill the list in another colour.
    listPage->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    connect(&store, &SpreadsheetStore::workbookChanged, this, &AutomationsSidebarView::scheduleRefresh);
    connect(&navigation, &AutomationsNavigation::highlightedAutomationChanged, this,
        &AutomationsSidebarView::scheduleRefresh);
    AutomationRuntimeModel& runtime = store.automationRuntime();
    connect(&runtime, &AutomationRuntimeModel::runningAutomationRunCountsChanged, this, [this] {
        for (AutomationListRow* row : std::as_const(m_rows))
            row->refresh();
    });
    refresh();
}

void AutomationsSidebarView::scheduleRefresh()
{
    // Rows are replaced from their own menus; they must outlive the click.
    queueAutomationFormRebuild(this, m_refreshPending, [this] { refresh(); });
}

void AutomationsSidebarView::refresh()
{
    const QList<Automation> automations = inListOrder(m_store.workbook().automations());
    const std::optional<QUuid> highlighted = m_navigation.highlightedAutomationID();
    QHash<QUuid, AutomationListRow*> kept;
    for (const Automation& automation : automations) {
        const bool selected = highlighted == automation.id;
        AutomationListRow* row = m_rows.take(automation.id);
        if (row) {
            row->setAutomation(automation, selected);
        } else {
            const QUuid id = automation.id;
            row = new AutomationListRow(
                m_store, automation, selected, [this, id] { m_navigation.selectAutomation(id); },
                [this, id] { requestDeletion(id); }, 24);
        }
        kept.insert(automation.id, row);
    }
    for (AutomationListRow* gone : std::as_const(m_rows))
        gone->deleteLater();
    m_rows = kept;
    // In list order, before the trailing stretch.
    for (qsizetype index = 0; index < automations.size(); ++index) {
        AutomationListRow* row = m_rows.value(automations.at(index).id);
        m_list->removeWidget(row);
        m_list->insertWidget(int(index), row);
    }
}

QList<AutomationListRow*> AutomationsSidebarView::rows() const
{
    QList<AutomationListRow*> shown;
    for (int index = 0; index < m_list->count(); ++index) {
        if (auto* row = qobject_cast<AutomationListRow*>(m_list->itemAt(index)->widget()))
            shown.append(row);
    }
    return shown;
}

// --- deletion ---

bool AutomationsSidebarView::pendingDeletionStopsWebhook() const
{
    if (!m_pendingDeletionID || !m_store.cloudSession().activeZavovozCloudProject())
        return false;
    const QList<Automation> automations = m_store.workbook().automations();
    return std::any_of(automations.begin(), automations.end(), [this](const Automation& automation) {
        return automation.id == *m_pendingDeletionID
            && automation.trigger.kind == AutomationTriggerKind::webhookReceived;
    });
}

QString AutomationsSidebarView::deletionMessage() const
{
    if (pendingDeletionStopsWebhook())
        return QStringLiteral("This deletes the automation and stops its webhook URL. Apps still sending to it will "
                              "stop working.");
    return QStringLiteral("This removes the automation, including its trigger, actions, and schedule settings.");
}

void AutomationsSidebarView::requestDeletion(const QUuid& automationID)
{
    m_pendingDeletionID = automationID;
    if (m_confirmation)
        m_confirmation->close();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete automation?"),
        QStringLiteral("Delete automation?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("delete-automation-confirmation"));
    box->setInformativeText(deletionMessage());
    QPushButton* remove = box->addButton(
        pendingDeletionStopsWebhook() ? QStringLiteral("Delete and stop webhook") : QStringLiteral("Delete"),
        QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("delete-automation-confirm"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("delete-automation-cancel"));
    box->setDefaultButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        if (box->clickedButton() == remove)
            confirmDeletion();
        else
            cancelDeletion();
    });
    m_confirmation = box;
    box->open();
}

void AutomationsSidebarView::confirmDeletion()
{
    const std::optional<QUuid> pending = m_pendingDeletionID;
    m_pendingDeletionID.reset();
    if (pending)
        m_store.automationEditing().deleteAutomation(*pending);
}

void AutomationsSidebarView::cancelDeletion() { m_pendingDeletionID.reset(); }

void AutomationsSidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::sidebarBackground.resolved());
}

} // namespace zavovoz
