// The texts the form shows about its step and the rules of its inline test.
#include "AutomationEditor/ActionFormModel.h"

#include "Model/Automation/AutomationActionKind.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

bool isWebhookTriggered(const Automation& automation)
{
    return automation.trigger.kind == AutomationTriggerKind::webhookReceived;
}

template <class Option> std::optional<Option> optionWithID(const QList<Option>& options, const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    const auto it
        = std::find_if(options.begin(), options.end(), [&](const Option& option) { return option.id == *id; });
    return it == options.end() ? std::nullopt : std::optional<Option>(*it);
}

} // namespace

QString ActionFormModel::configurationSummary() const
{
    if (isUnavailableForWebhookTrigger())
        return QStringLiteral("Not available for webhooks");
    const ActionFormState& s = m_state;
    switch (s.kind) {
    case AutomationActionKind::updateField:
        return targetSummary(QStringLiteral("Choose a target table and field."));
    case AutomationActionKind::createRecord: {
        const std::optional<LinkedRecordTableOption> table
            = optionWithID(m_store.automationTableOptions(), s.targetTableID);
        if (!table)
            return QStringLiteral("Choose a target table.");
        const qsizetype mapped = std::count_if(s.createRecordMappings.begin(), s.createRecordMappings.end(),
            [](const AutomationCreateRecordFieldMapping& mapping) { return mapping.targetFieldID.has_value(); });
        return table->name + QStringLiteral(" - ") + QString::number(mapped) + QStringLiteral(" field value")
            + (mapped == 1 ? QString() : QStringLiteral("s"));
    }
    case AutomationActionKind::app: {
        const std::optional<AutomationAppDefinition> app = AutomationAppRegistry::app(s.appID);
        const std::optional<AutomationAppActionDefinition> action
            = AutomationAppRegistry::action(s.appID, s.appActionID);
        if (!app || !action)
            return QStringLiteral("Choose an app request.");
        return app->displayName + QStringLiteral(" - ") + action->displayName;
    }
    case AutomationActionKind::httpRequest:
        if (TextServices::isBlank(s.valueTemplate))
            return QStringLiteral("Enter URL.");
        return rawValue(s.httpMethod) + QStringLiteral(" request");
    case AutomationActionKind::browseWeb:
        return QStringLiteral("No longer available");
    case AutomationActionKind::useAI:
        return TextServices::isBlank(s.valueTemplate) ? QStringLiteral("Enter input.") : QStringLiteral("Use AI");
    case AutomationActionKind::showNotification:
        return TextServices::isBlank(s.valueTemplate) ? QStringLiteral("Enter input.")
                                                      : QStringLiteral("Show notification");
    }
    return {};
}

QString ActionFormModel::actionKindDescription() const
{
    if (isUnavailableForWebhookTrigger())
        return QStringLiteral("This saved action is not available for webhook triggers.");
    switch (m_state.kind) {
    case AutomationActionKind::updateField:
        return QStringLiteral("Write a value into a field on the triggered record or a linked record.");
    case AutomationActionKind::createRecord:
        return QStringLiteral("Create a new record and fill selected fields.");
    case AutomationActionKind::app:
        return QStringLiteral(
            "Run a connected app with the values you provide. This creates a result for later actions.");
    case AutomationActionKind::httpRequest:
        return QStringLiteral("Send a GET or POST request. This creates a response for later actions.");
    case AutomationActionKind::browseWeb:
        return QStringLiteral("This saved step is no longer available. Replace it with another action.");
    case AutomationActionKind::useAI:
        return QStringLiteral("Send the input to the local AI model. This creates a result for later actions.");
    case AutomationActionKind::showNotification:
        return QStringLiteral("Show a local notification with the message you provide.");
    }
    return {};
}

QString ActionFormModel::configurationHelpText() const
{
    if (isUnavailableForWebhookTrigger())
        return QStringLiteral("Choose Create record, Update field, Show notification, or Use AI.");
    switch (m_state.kind) {
    case AutomationActionKind::updateField:
        return QStringLiteral("Choose where the value should be written, then define the value.");
    case AutomationActionKind::createRecord:
        return QStringLiteral("Choose the target table and map values into the new record.");
    case AutomationActionKind::app:
        return QStringLiteral("Choose the app request and map fields into the request. Add Update field after this "
                              "if the result should be saved.");
    case AutomationActionKind::httpRequest:
        return QStringLiteral("Enter the endpoint, optional query parameters, optional headers, and a POST body when "
                              "needed. Add Update field after this if the response should be saved.");
    case AutomationActionKind::browseWeb:
        return QStringLiteral("Replace this step with Use AI, HTTP request, or an app action.");
    case AutomationActionKind::useAI:
        return QStringLiteral("Write the prompt or input the model should answer. Add Update field after this if the "
                              "result should be saved.");
    case AutomationActionKind::showNotification:
        return QStringLiteral("Write the notification message.");
    }
    return {};
}

QString ActionFormModel::targetSummary(const QString& fallback) const
{
    const std::optional<QUuid> tableID = m_state.targetTableID ? m_state.targetTableID : m_automation.trigger.tableID;
    const std::optional<LinkedRecordTableOption> table = optionWithID(m_store.automationTableOptions(), tableID);
    if (!table)
        return fallback;
    const QString noField = table->name + QStringLiteral(" - choose a field.");
    if (!m_state.targetFieldID)
        return noField;
    // The field is looked up in the form's own target table, not the trigger's.
    const std::optional<LinkedRecordFieldOption> field
        = optionWithID(m_store.automationEditableFieldOptions(m_state.targetTableID), m_state.targetFieldID);
    return field ? table->name + QStringLiteral(" - ") + field->name : noField;
}

// --- the inline test ---

bool ActionFormModel::canRunTest() const
{
    // A host that runs no tests gets no button that looks as if it would.
    if (m_isTesting || !m_host.onTestAction)
        return false;
    const AutomationAction draft = draftAction();
    if (m_host.canTestAction && !m_host.canTestAction(draft))
        return false;
    if (m_state.kind == AutomationActionKind::app && (!isAppConnectionReady() || m_state.isEditingAppConnection))
        return false;
    return m_store.automationValidation(m_automation, draft).isRunnable;
}

QString ActionFormModel::testBlockedReason() const
{
    if (isWebhookTriggered(m_automation)) {
        if (m_state.kind != AutomationActionKind::showNotification && m_state.kind != AutomationActionKind::useAI)
            return QStringLiteral("This action runs when a webhook request is received.");
        const std::optional<QString> sample = m_store.automationWebhookSamplePayload(m_automation.id);
        if (sample && !TextServices::isBlank(*sample))
            return QStringLiteral("Test with the latest webhook request.");
        return QStringLiteral("Send a JSON request first.");
    }
    if (m_isTesting)
        return QStringLiteral("Testing action");
    const AutomationAction draft = draftAction();
    if (m_host.canTestAction && !m_host.canTestAction(draft))
        return QStringLiteral("Another action test is running.");
    const AutomationValidation validation = m_store.automationValidation(m_automation, draft);
    if (!validation.isRunnable)
        return validation.message;
    return QStringLiteral("Test action");
}

bool ActionFormModel::showsTestResponse() const { return m_isTesting || m_testReport.has_value(); }

QString ActionFormModel::testStatusWord() const
{
    if (m_isTesting)
        return QStringLiteral("Running");
    if (!m_testReport)
        return QStringLiteral("Not run");
    return m_testReport->status == AutomationActionTestStatus::failed ? QStringLiteral("Failed")
                                                                      : QStringLiteral("Succeeded");
}

ActionFormModel::TestStatusTone ActionFormModel::testStatusTone() const
{
    if (m_isTesting || !m_testReport)
        return TestStatusTone::secondary;
    return m_testReport->status == AutomationActionTestStatus::failed ? TestStatusTone::failure
                                                                      : TestStatusTone::success;
}

std::optional<QString> ActionFormModel::testingWithText() const
{
    const std::optional<QString> label = m_store.automationPreviewRecord(m_automation);
    if (!label)
        return std::nullopt;
    return QStringLiteral("Testing with: ") + *label;
}

bool ActionFormModel::showsLiveTestText() const
{
    // A step that reaches outside the workbook hands the record's data on when tested.
    return runsOutsideWorkbook(m_state.kind);
}

QString ActionFormModel::liveTestText()
{
    return QStringLiteral("Live test: this sends the record's data to the real service.");
}

QString ActionFormModel::draftConfigurationText()
{
    return QStringLiteral("Testing uses the draft shown here. Save changes when you want it to run automatically.");
}

void ActionFormModel::runTest()
{
    // The button is disabled then; a stray call must not start a test the rules refuse.
    if (!canRunTest())
        return;
    m_host.onTestAction(draftAction());
}

void ActionFormModel::toggleTestResponseExpanded()
{
    update([](ActionFormState& s) { s.isTestResponseExpanded = !s.isTestResponseExpanded; });
}

void ActionFormModel::setTestResponseHeaderHovered(bool hovered)
{
    if (hovered != m_state.isTestResponseHeaderHovered)
        update([hovered](ActionFormState& s) { s.isTestResponseHeaderHovered = hovered; });
}

} // namespace zavovoz
