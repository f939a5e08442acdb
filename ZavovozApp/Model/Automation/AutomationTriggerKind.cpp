#include "Model/Automation/AutomationTriggerKind.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

using K = AutomationTriggerKind;

struct KindRow {
    K value;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* shortTitle;
    const char16_t* symbol;
    bool available;
};

constexpr KindRow kRows[] = {
    { K::recordMatchesConditions, u"recordMatchesConditions", u"When an edited record matches conditions",
        u"Record matches conditions", u"line.3.horizontal.decrease.circle", true },
    { K::formSubmitted, u"formSubmitted", u"When a form is submitted", u"Form submitted", u"doc.text", false },
    { K::recordCreated, u"recordCreated", u"When record created", u"Record created", u"tablecells.badge.ellipsis",
        true },
    { K::recordUpdated, u"recordUpdated", u"When record updated", u"Record updated",
        u"rectangle.and.pencil.and.ellipsis", true },
    { K::fieldChanged, u"fieldChanged", u"Field changes (removed)", u"Field changes (removed)", u"pencil.line", false },
    { K::recordEntersView, u"recordEntersView", u"When record enters view", u"Record enters view",
        u"rectangle.stack.badge.plus", false },
    { K::scheduledTime, u"scheduledTime", u"At scheduled time", u"Scheduled time", u"clock", true },
    { K::webhookReceived, u"webhookReceived", u"When webhook received", u"Webhook received", u"link.badge.plus", true },
    { K::emailReceived, u"emailReceived", u"When email received", u"Email received", u"envelope.badge", false },
    { K::buttonClick, u"buttonClick", u"When a button is clicked", u"Button clicked", u"cursorarrow.click", true },
};

const KindRow& rowOf(K kind) { return kRows[static_cast<int>(kind)]; }

} // namespace

QString rawValue(AutomationTriggerKind kind) { return AutomationJson::rawText(kRows, kind); }

std::optional<AutomationTriggerKind> automationTriggerKindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kRows, raw);
}

QString title(AutomationTriggerKind kind) { return QString::fromUtf16(rowOf(kind).title); }
QString shortTitle(AutomationTriggerKind kind) { return QString::fromUtf16(rowOf(kind).shortTitle); }
QString systemImage(AutomationTriggerKind kind) { return QString::fromUtf16(rowOf(kind).symbol); }
bool isAvailable(AutomationTriggerKind kind) { return rowOf(kind).available; }

const QList<AutomationTriggerKind>& allAutomationTriggerKinds()
{
    static const QList<K> kinds = [] {
        QList<K> all;
        for (const KindRow& row : kRows)
            all.append(row.value);
        return all;
    }();
    return kinds;
}

const QList<AutomationTriggerKind>& availableAutomationTriggerKinds()
{
    static const QList<K> kinds { K::buttonClick, K::recordCreated, K::recordUpdated, K::recordMatchesConditions,
        K::scheduledTime };
    return kinds;
}

} // namespace zavovoz
