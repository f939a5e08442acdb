/*
 * Holds one table row for each trigger kind, with its stored text, labels, symbol and
 * availability, and answers the lookups from it. The label, symbol and availability getters index
 * the table by the number of the enum case, while the conversions to and from stored text hand the
 * whole table to AutomationJson. The two lists of kinds are built once, on first use, and returned
 * by reference.
 */
#include "Model/Automation/AutomationTriggerKind.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

using TriggerKind = AutomationTriggerKind;

struct TriggerKindRow {
    TriggerKind value;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* shortTitle;
    const char16_t* symbol;
    bool available;
};

// Row n must describe the enum case with number n, since rowOf never looks at value: buttonClick
// is case 9 and so sits in the tenth row. A case added or moved in the enum needs the same change
// here, or the getters return the texts of another kind.
constexpr TriggerKindRow kTriggerRows[] = {
    { TriggerKind::recordMatchesConditions, u"recordMatchesConditions", u"When an edited record matches conditions",
        u"Record matches conditions", u"line.3.horizontal.decrease.circle", true },
    { TriggerKind::formSubmitted, u"formSubmitted", u"When a form is submitted", u"Form submitted", u"doc.text",
        false },
    { TriggerKind::recordCreated, u"recordCreated", u"When record created", u"Record created",
        u"tablecells.badge.ellipsis", true },
    { TriggerKind::recordUpdated, u"recordUpdated", u"When record updated", u"Record updated",
        u"rectangle.and.pencil.and.ellipsis", true },
    { TriggerKind::fieldChanged, u"fieldChanged", u"Field changes (removed)", u"Field changes (removed)",
        u"pencil.line", false },
    { TriggerKind::recordEntersView, u"recordEntersView", u"When record enters view", u"Record enters view",
        u"rectangle.stack.badge.plus", false },
    { TriggerKind::scheduledTime, u"scheduledTime", u"At scheduled time", u"Scheduled time", u"clock", true },
    { TriggerKind::webhookReceived, u"webhookReceived", u"When webhook received", u"Webhook received",
        u"link.badge.plus", true },
    { TriggerKind::emailReceived, u"emailReceived", u"When email received", u"Email received", u"envelope.badge",
        false },
    { TriggerKind::buttonClick, u"buttonClick", u"When a button is clicked", u"Button clicked", u"cursorarrow.click",
        true },
};

// Kind must be a declared case, as the index is not checked.
const TriggerKindRow& rowOf(TriggerKind kind) { return kTriggerRows[static_cast<int>(kind)]; }

} // namespace

QString rawValue(AutomationTriggerKind kind) { return AutomationJson::rawText(kTriggerRows, kind); }

std::optional<AutomationTriggerKind> automationTriggerKindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kTriggerRows, raw);
}

QString title(AutomationTriggerKind kind) { return QString::fromUtf16(rowOf(kind).title); }
QString shortTitle(AutomationTriggerKind kind) { return QString::fromUtf16(rowOf(kind).shortTitle); }
QString systemImage(AutomationTriggerKind kind) { return QString::fromUtf16(rowOf(kind).symbol); }
bool isAvailable(AutomationTriggerKind kind) { return rowOf(kind).available; }

const QList<AutomationTriggerKind>& allAutomationTriggerKinds()
{
    // The lambda runs once; the list takes the order of the table, which is also the declaration
    // order.
    static const QList<TriggerKind> kinds = [] {
        QList<TriggerKind> all;
        for (const TriggerKindRow& row : kTriggerRows)
            all.append(row.value);
        return all;
    }();
    return kinds;
}

const QList<AutomationTriggerKind>& availableAutomationTriggerKinds()
{
    // Written out in picker order and independent of the available column: changing a flag in the
    // table neither adds nor removes an entry here.
    static const QList<TriggerKind> kinds { TriggerKind::buttonClick, TriggerKind::recordCreated,
        TriggerKind::recordUpdated, TriggerKind::recordMatchesConditions, TriggerKind::scheduledTime };
    return kinds;
}

} // namespace zavovoz
