#pragma once
// The kinds of automation steps, with the texts and symbols of the step pickers and the kind
// lists that the editors, the engine and validation use. Stored by raw text (the case name).
// Pure, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class AutomationActionKind {
    updateField,
    createRecord,
    app,
    httpRequest,
    browseWeb,
    useAI,
    showNotification,
};

QString rawValue(AutomationActionKind kind);
// Exact, case-sensitive; none for any other text.
std::optional<AutomationActionKind> automationActionKindFromRawValue(QStringView raw);
QString title(AutomationActionKind kind);
QString subtitle(AutomationActionKind kind);
QString systemImage(AutomationActionKind kind);
// createRecord, updateField, showNotification and useAI.
bool isAllowedWithWebhookTrigger(AutomationActionKind kind);
// The steps the store queues as jobs instead of applying them in the workbook pass.
bool runsOutsideWorkbook(AutomationActionKind kind);
// app, httpRequest and useAI: their result is an output for later steps.
bool producesStepOutput(AutomationActionKind kind);
// Every case, in declaration order.
const QList<AutomationActionKind>& allAutomationActionKinds();
// What a step picker offers: every kind but browseWeb.
const QList<AutomationActionKind>& availableAutomationActionKinds();
// What a step picker offers after a webhook trigger.
const QList<AutomationActionKind>& webhookCompatibleAutomationActionKinds();

} // namespace zavovoz
