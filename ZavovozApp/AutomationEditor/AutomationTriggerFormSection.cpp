#include "AutomationEditor/AutomationTriggerFormSection.h"

#include "AutomationEditor/AutomationDialogSummaryCard.h"
#include "AutomationEditor/AutomationDraftConditionsView.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationRecordUpdatedFieldSelector.h"
#include "AutomationEditor/AutomationSidebarSection.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "AutomationEditor/AutomationTriggerKindChoiceList.h"
#include "AutomationEditor/AutomationWebhookTriggerSetupView.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"

#include <QMetaObject>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

namespace zavovoz {

AutomationTriggerFormSection::AutomationTriggerFormSection(TriggerFormStore& store, const Automation& automation,
    AutomationSectionChrome chrome, QWidget* parent, TriggerDraftTimer timer)
    : QWidget(parent)
    , m_model(new TriggerFormModel(
          store, automation,
          [this](const AutomationTrigger& trigger, const std::optional<AutomationSchedule>& schedule) {
              emit draftChanged(trigger, schedule);
          },
          std::move(timer), this))
    , m_showsSectionChrome(chrome == AutomationSectionChrome::shown)
{
    setObjectName(QStringLiteral("automation-trigger-form"));
    m_stack = makeAutomationFormStack(this, QStringLiteral("Trigger"), m_showsSectionChrome);
    connect(m_model, &TriggerFormModel::stateChanged, this, [this] {
        refreshSummary();
        scheduleRebuild();
    });
    store.watch(this, [this] {
        refreshSummary();
        scheduleRebuild();
    });
    rebuild();
}

void AutomationTriggerFormSection::setAutomation(const Automation& automation)
{
    m_model->setAutomation(automation);
    if (m_webhook)
        m_webhook->setAutomation(automation);
    refreshSummary();
}

void AutomationTriggerFormSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->appear();
}

AutomationTriggerFormSection::Shown AutomationTriggerFormSection::shown() const
{
    Shown now { m_model->state(), m_model->tableOptions(), m_model->tableFieldOptions(), m_model->buttonFieldOptions(),
        m_model->availableTriggerKinds() };
    now.state.conditions.clear();
    now.state.watchedFieldIDs.reset();
    return now;
}

void AutomationTriggerFormSection::scheduleRebuild()
{
    queueAutomationFormRebuild(this, m_rebuildPending, [this] {
        if (m_built != shown())
            rebuild();
    });
}

void AutomationTriggerFormSection::rebuild()
{
    m_built = shown();
    QWidget* next = sections();
    replaceAutomationFormContent(m_stack, m_content, next);
}

void AutomationTriggerFormSection::refreshSummary()
{
    if (m_summaryCard)
        m_summaryCard->detailLabel()->setText(m_model->triggerSummary());
}

QWidget* AutomationTriggerFormSection::sections()
{
    if (!m_model->state().hasChosenKind)
        return kindChooser();
    const AutomationTriggerKind kind = m_model->state().kind;
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (m_showsSectionChrome) {
        auto* card = new AutomationDialogSummaryCard(systemImage(kind), title(kind), m_model->triggerSummary());
        card->setObjectName(QStringLiteral("trigger-form-summary"));
        stack->addWidget(card);
        m_summaryCard = card;
    }
    auto* details = new AutomationSidebarSection(
        QStringLiteral("Trigger details"), TriggerFormModel::detailsHelpText(kind), false, kindDropdown());
    details->setObjectName(QStringLiteral("trigger-form-details"));
    stack->addWidget(details);
    auto* setup = new AutomationSidebarSection(
        QStringLiteral("Configuration"), TriggerFormModel::configurationHelpText(kind), true, configuration());
    setup->setObjectName(QStringLiteral("trigger-form-configuration"));
    stack->addWidget(setup);
    if (kind == AutomationTriggerKind::scheduledTime) {
        auto* schedule = new AutomationSidebarSection(QStringLiteral("Schedule"),
            QStringLiteral("Choose how often this automation checks the selected table."), true,
            new AutomationFormField(QStringLiteral("Frequency"), frequencyControl()));
        schedule->setObjectName(QStringLiteral("trigger-form-schedule"));
        stack->addWidget(schedule);
    }
    if (kind == AutomationTriggerKind::scheduledTime || kind == AutomationTriggerKind::recordMatchesConditions) {
        auto* rules = new AutomationSidebarSection(QStringLiteral("Conditions"),
            kind == AutomationTriggerKind::scheduledTime
                ? QStringLiteral("Only records that match these conditions are included when the schedule runs.")
                : QStringLiteral("The automation starts only when a record matches these rules."),
            true, conditions());
        rules->setObjectName(QStringLiteral("trigger-form-conditions"));
        stack->addWidget(rules);
    }
    return content;
}

QWidget* AutomationTriggerFormSection::kindChooser()
{
    auto* list = new AutomationTriggerKindChoiceList(m_model->availableTriggerKinds());
    connect(list, &AutomationTriggerKindChoiceList::selectKind, this,
        [this](AutomationTriggerKind kind) { m_model->chooseTriggerKind(kind); });
    auto* section = new AutomationSidebarSection(QStringLiteral("Trigger details"),
        QStringLiteral("Choose the event that starts this automation."), false, list);
    section->setObjectName(QStringLiteral("trigger-form-chooser"));
    return section;
}

QWidget* AutomationTriggerFormSection::kindDropdown()
{
    QList<AutomationTextDropdownOption> options;
    for (const AutomationTriggerKind kind : m_model->availableTriggerKinds())
        options.append({ rawValue(kind), rawValue(kind), shortTitle(kind), systemImage(kind) });
    auto* dropdown = new AutomationTextDropdownField(QStringLiteral("Trigger type"),
        QStringLiteral("Choose trigger type"), options, rawValue(m_model->state().kind), std::nullopt);
    dropdown->setObjectName(QStringLiteral("trigger-form-kind"));
    connect(dropdown, &AutomationTextDropdownField::selected, this, [this](const QString& raw) {
        if (const auto kind = automationTriggerKindFromRawValue(raw))
            m_model->selectTriggerKind(*kind);
    });
    return dropdown;
}

QWidget* AutomationTriggerFormSection::configuration()
{
    const TriggerFormState& s = m_model->state();
    if (s.kind == AutomationTriggerKind::webhookReceived) {
        auto* webhook = new AutomationWebhookTriggerSetupView(m_model->store(), m_model->automation(), 520);
        m_webhook = webhook;
        return webhook;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* table = new AutomationDropdownField(QStringLiteral("Table"),
        AutomationDropdownField::tableOptions(QStringLiteral("Choose table"), m_model->tableOptions()), s.tableID,
        std::nullopt, false);
    table->setObjectName(QStringLiteral("trigger-form-table"));
    connect(table, &AutomationDropdownField::selected, this,
        [this](const std::optional<QUuid>& id) { m_model->selectTable(id); });
    column->addWidget(table);
    if (s.kind == AutomationTriggerKind::buttonClick) {
        const QList<LinkedRecordFieldOption> buttons = m_model->buttonFieldOptions();
        auto* button = new AutomationDropdownField(QStringLiteral("Button field"),
            AutomationDropdownField::fieldOptions(QStringLiteral("Choose button field"), buttons), s.fieldID,
            std::nullopt, !s.tableID || buttons.isEmpty());
        button->setObjectName(QStringLiteral("trigger-form-button-field"));
        connect(button, &AutomationDropdownField::selected, this,
            [this](const std::optional<QUuid>& id) { m_model->setFieldID(id); });
        column->addWidget(button);
        if (s.tableID && buttons.isEmpty()) {
            auto* warning = new SheetInlineHint(
                QStringLiteral("This table does not have a button field yet."), SheetInlineHint::Tone::warning);
            warning->setObjectName(QStringLiteral("trigger-form-no-button-field"));
            column->addWidget(warning);
        }
    }
    if (s.kind == AutomationTriggerKind::recordUpdated) {
        const QList<LinkedRecordFieldOption> fields = m_model->tableFieldOptions();
        auto* watched
            = new AutomationRecordUpdatedFieldSelector(s.watchedFieldIDs, fields, !s.tableID || fields.isEmpty());
        connect(watched, &AutomationRecordUpdatedFieldSelector::selectionWritten, this,
            [this](const WatchedFieldIDs& ids) { m_model->setWatchedFieldIDs(ids); });
        column->addWidget(watched);
    }
    return content;
}

QWidget* AutomationTriggerFormSection::frequencyControl()
{
    QList<SheetSegmentedControl::Option> options;
    for (const AutomationScheduleFrequency frequency : { AutomationScheduleFrequency::hourly,
             AutomationScheduleFrequency::daily, AutomationScheduleFrequency::weekly })
        options.append({ QVariant::fromValue(int(frequency)), title(frequency) });
    auto* control
        = new SheetSegmentedControl(options, QVariant::fromValue(int(m_model->state().scheduleFrequency)), 32);
    control->setObjectName(QStringLiteral("trigger-form-frequency"));
    control->setAccessibleName(QStringLiteral("Frequency"));
    connect(control, &SheetSegmentedControl::selectionWritten, this,
        [this](const QVariant& value) { m_model->setScheduleFrequency(AutomationScheduleFrequency(value.toInt())); });
    return control;
}

QWidget* AutomationTriggerFormSection::conditions()
{
    auto* view = new AutomationDraftConditionsView(m_model->state().conditions, m_model->tableFieldOptions(),
        [this](const QList<AutomationConditionRule>& rules) { m_model->setConditions(rules); });
    view->setObjectName(QStringLiteral("trigger-form-condition-rows"));
    return view;
}

} // namespace zavovoz
