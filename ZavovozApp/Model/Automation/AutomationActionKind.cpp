#include "Model/Automation/AutomationActionKind.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

using ActionKind = AutomationActionKind;

struct ActionKindRow {
    ActionKind value;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* subtitle;
    const char16_t* symbol;
    bool webhookCompatible;
    bool outsideWorkbook;
    bool producesOutput;
};

constexpr ActionKindRow kActionRows[] = {
    { ActionKind::updateField, u"updateField", u"Update field", u"Write a value into a field", u"pencil", true, false,
        false },
    { ActionKind::createRecord, u"createRecord", u"Create record", u"Add a record to a table",
        u"plus.rectangle.on.rectangle", true, false, false },
    { ActionKind::app, u"app", u"App", u"Run a connected app", u"square.grid.2x2", false, true, true },
    { ActionKind::httpRequest, u"httpRequest", u"HTTP request", u"Input in, HTTP response out",
        u"arrow.left.arrow.right", false, true, true },
    { ActionKind::browseWeb, u"browseWeb", u"Browse web", u"No longer available", u"globe", false, false, false },
    { ActionKind::useAI, u"useAI", u"Use AI", u"Input in, AI result out", u"sparkles", true, true, true },
    { ActionKind::showNotification, u"showNotification", u"Show notification", u"Input in, notification out", u"bell",
        true, true, false },
};

const ActionKindRow& rowOf(ActionKind kind) { return kActionRows[static_cast<int>(kind)]; }

} // namespace

QString rawValue(AutomationActionKind kind) { return AutomationJson::rawText(kActionRows, kind); }

std::optional<AutomationActionKind> automationActionKindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kActionRows, raw);
}

QString title(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).title); }
QString subtitle(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).subtitle); }
QString systemImage(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).symbol); }
bool isAllowedWithWebhookTrigger(AutomationActionKind kind) { return rowOf(kind).webhookCompatible; }
bool runsOutsideWorkbook(AutomationActionKind kind) { return rowOf(kind).outsideWorkbook; }
bool producesStepOutput(AutomationActionKind kind) { return rowOf(kind).producesOutput; }

const QList<AutomationActionKind>& allAutomationActionKinds()
{
    static const QList<ActionKind> kinds { ActionKind::updateField, ActionKind::createRecord, ActionKind::app,
        ActionKind::httpRequest, ActionKind::browseWeb, ActionKind::useAI, ActionKind::showNotification };
    return kinds;
}

const QList<AutomationActionKind>& availableAutomationActionKinds()
{
    static const QList<ActionKind> kinds { ActionKind::updateField, ActionKind::createRecord, ActionKind::app,
        ActionKind::httpRequest, ActionKind::useAI, ActionKind::showNotification };
    return kinds;
}

const QList<AutomationActionKind>& webhookCompatibleAutomationActionKinds()
{
    static const QList<ActionKind> kinds { ActionKind::createRecord, ActionKind::updateField,
        ActionKind::showNotification, ActionKind::useAI };
    return kinds;
}

} // namespace zavovoz
