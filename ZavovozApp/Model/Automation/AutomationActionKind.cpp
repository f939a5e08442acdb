#include "Model/Automation/AutomationActionKind.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

using K = AutomationActionKind;

struct KindRow {
    K value;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* subtitle;
    const char16_t* symbol;
    bool webhookCompatible;
    bool outsideWorkbook;
    bool producesOutput;
};

constexpr KindRow kRows[] = {
    { K::updateField, u"updateField", u"Update field", u"Write a value into a field", u"pencil", true, false, false },
    { K::createRecord, u"createRecord", u"Create record", u"Add a record to a table", u"plus.rectangle.on.rectangle",
        true, false, false },
    { K::app, u"app", u"App", u"Run a connected app", u"square.grid.2x2", false, true, true },
    { K::httpRequest, u"httpRequest", u"HTTP request", u"Input in, HTTP response out", u"arrow.left.arrow.right", false,
        true, true },
    { K::browseWeb, u"browseWeb", u"Browse web", u"No longer available", u"globe", false, false, false },
    { K::useAI, u"useAI", u"Use AI", u"Input in, AI result out", u"sparkles", true, true, true },
    { K::showNotification, u"showNotification", u"Show notification", u"Input in, notification out", u"bell", true,
        true, false },
};

const KindRow& rowOf(K kind) { return kRows[static_cast<int>(kind)]; }

} // namespace

QString rawValue(AutomationActionKind kind) { return AutomationJson::rawText(kRows, kind); }

std::optional<AutomationActionKind> automationActionKindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kRows, raw);
}

QString title(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).title); }
QString subtitle(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).subtitle); }
QString systemImage(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).symbol); }
bool isAllowedWithWebhookTrigger(AutomationActionKind kind) { return rowOf(kind).webhookCompatible; }
bool runsOutsideWorkbook(AutomationActionKind kind) { return rowOf(kind).outsideWorkbook; }
bool producesStepOutput(AutomationActionKind kind) { return rowOf(kind).producesOutput; }

const QList<AutomationActionKind>& allAutomationActionKinds()
{
    static const QList<K> kinds { K::updateField, K::createRecord, K::app, K::httpRequest, K::browseWeb, K::useAI,
        K::showNotification };
    return kinds;
}

const QList<AutomationActionKind>& availableAutomationActionKinds()
{
    static const QList<K> kinds { K::updateField, K::createRecord, K::app, K::httpRequest, K::useAI,
        K::showNotification };
    return kinds;
}

const QList<AutomationActionKind>& webhookCompatibleAutomationActionKinds()
{
    static const QList<K> kinds { K::createRecord, K::updateField, K::showNotification, K::useAI };
    return kinds;
}

} // namespace zavovoz
