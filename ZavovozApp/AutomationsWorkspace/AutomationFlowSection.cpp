#include "AutomationsWorkspace/AutomationFlowSection.h"

#include "AutomationsWorkspace/AutomationBuilderState.h"
#include "AutomationsWorkspace/AutomationOverviewRules.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudSessionModel.h"

#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

AutomationFlowSection::AutomationFlowSection(SpreadsheetStore& store, AutomationBuilderState& state, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(state)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("automation-flow-section"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    connect(&state, &AutomationBuilderState::draftChanged, this, &AutomationFlowSection::scheduleRebuild);
    connect(&state, &AutomationBuilderState::stepChanged, this, &AutomationFlowSection::scheduleRebuild);
    connect(&store, &SpreadsheetStore::workbookChanged, this, &AutomationFlowSection::scheduleRebuild);
    CloudSessionModel& cloud = store.cloudSession();
    connect(
        &cloud, &CloudSessionModel::activeZavovozCloudProjectChanged, this, &AutomationFlowSection::scheduleRebuild);
    connect(&cloud, &CloudSessionModel::automationWebhooksChanged, this, &AutomationFlowSection::scheduleRebuild);
    connect(&store.automationRuntime(), &AutomationRuntimeModel::automationAppConnectionStatusChanged, this,
        &AutomationFlowSection::scheduleRebuild);
    rebuild();
}

QList<AutomationFlowSection::Row> AutomationFlowSection::rows() const
{
    const Automation automation = m_state.workingAutomation();
    const AutomationBuilderStep step = m_state.step();
    QList<Row> rows { triggerRow(automation) };
    switch (AutomationOverviewRules::stepRows(m_store, automation)) {
    case AutomationOverviewStepRows::none:
        break;
    case AutomationOverviewStepRows::selectAction: {
        Row add;
        add.addLabel = QStringLiteral("Action");
        add.addTitle = QStringLiteral("Select action");
        add.addSelected = true;
        rows.append(add);
        break;
    }
    case AutomationOverviewStepRows::cards: {
        const QList<AutomationAction> steps = automation.resolvedActions();
        for (qsizetype index = 0; index < steps.size(); ++index)
            rows.append(actionRow(automation, steps.at(index), index));
        Row add;
        add.addTitle = QStringLiteral("Add action");
        add.addSelected = step == AutomationBuilderStep::editAction && !m_state.editingActionID();
        rows.append(add);
        break;
    }
    }
    return rows;
}

// The trigger's card, or the row that asks for one.
AutomationFlowSection::Row AutomationFlowSection::triggerRow(const Automation& automation) const
{
    const bool selected = m_state.step() == AutomationBuilderStep::editTrigger;
    Row trigger;
    if (!automation.trigger.isSelected) {
        trigger.addLabel = QStringLiteral("Trigger");
        trigger.addTitle = QStringLiteral("Select trigger");
        trigger.addSelected = selected;
        return trigger;
    }
    AutomationOverviewCard::Content card;
    card.label = QStringLiteral("Trigger");
    card.systemImage = AutomationOverviewRules::triggerSymbol(automation);
    card.title = AutomationOverviewRules::triggerTitle(automation);
    card.detail = AutomationOverviewRules::triggerSummary(m_store, automation);
    card.primaryTitle = AutomationOverviewRules::isTriggerConfigured(m_store, automation) ? QStringLiteral("Edit")
                                                                                          : QStringLiteral("Add");
    card.isSelected = selected;
    card.testHelp = QStringLiteral("Test action");
    trigger.card = card;
    return trigger;
}

// The card of the step at `index` (from 0), with its test's state.
AutomationFlowSection::Row AutomationFlowSection::actionRow(
    const Automation& automation, const AutomationAction& action, qsizetype index) const
{
    const AutomationOverviewTestState test = AutomationOverviewRules::actionTestState(
        m_store, automation, action, m_state.canTestAction(action), m_state.runningActionTestID());
    AutomationOverviewCard::Content card;
    card.label = QStringLiteral("Action ") + QString::number(index + 1);
    card.systemImage = systemImage(action.kind);
    card.title = title(action.kind);
    card.detail = AutomationOverviewRules::actionSummary(m_store, automation, action);
    card.primaryTitle = QStringLiteral("Edit");
    card.isSelected = m_state.step() == AutomationBuilderStep::editAction && m_state.editingActionID() == action.id;
    card.hasTest = true;
    card.isTesting = test.isTesting;
    card.isTestDisabled = test.isTestDisabled;
    card.testHelp = test.help;
    card.hasDelete = true;
    Row row;
    row.card = card;
    row.actionID = action.id;
    return row;
}

void AutomationFlowSection::toggleTriggerEditor()
{
    if (m_state.step() == AutomationBuilderStep::editTrigger)
        m_state.closeEditor();
    else
        m_state.setStep(AutomationBuilderStep::editTrigger, std::nullopt);
}

void AutomationFlowSection::toggleActionEditor(const std::optional<QUuid>& actionID)
{
    if (m_state.step() == AutomationBuilderStep::editAction && m_state.editingActionID() == actionID)
        m_state.closeEditor();
    else
        m_state.setStep(AutomationBuilderStep::editAction, actionID);
}

void AutomationFlowSection::scheduleRebuild()
{
    // Clicks rebuild the rows; the clicked button must outlive its own signal.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void AutomationFlowSection::rebuild()
{
    const QList<Row> shown = rows();
    if (m_built == shown)
        return;
    m_built = shown;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (const Row& row : shown) {
        if (!row.card) {
            const bool trigger = row.addLabel == QStringLiteral("Trigger");
            column->addWidget(new AutomationAddStepRow(
                row.addLabel, row.addTitle, row.addSelected,
                [this, trigger] {
                    if (trigger)
                        toggleTriggerEditor();
                    else
                        toggleActionEditor(std::nullopt);
                },
                m_content));
            continue;
        }
        if (!row.actionID) {
            column->addWidget(new AutomationOverviewCard(
                *row.card, [this] { toggleTriggerEditor(); }, {}, {}, m_content));
            continue;
        }
        const QUuid id = *row.actionID;
        // The step as the draft holds it when the button is pressed: its text may have changed
        // since, without changing what the card shows.
        const auto test = [this, id] {
            for (const AutomationAction& action : m_state.workingAutomation().resolvedActions()) {
                if (action.id == id) {
                    m_state.testAction(action);
                    return;
                }
            }
        };
        column->addWidget(new AutomationOverviewCard(
            *row.card, [this, id] { toggleActionEditor(id); }, test, [this, id] { m_state.deleteAction(id); },
            m_content));
    }
    m_column->addWidget(m_content);
}

QList<AutomationOverviewCard*> AutomationFlowSection::cards() const
{
    return m_content ? m_content->findChildren<AutomationOverviewCard*>(Qt::FindDirectChildrenOnly)
                     : QList<AutomationOverviewCard*> {};
}

QList<AutomationAddStepRow*> AutomationFlowSection::addStepRows() const
{
    return m_content ? m_content->findChildren<AutomationAddStepRow*>(Qt::FindDirectChildrenOnly)
                     : QList<AutomationAddStepRow*> {};
}

} // namespace zavovoz
