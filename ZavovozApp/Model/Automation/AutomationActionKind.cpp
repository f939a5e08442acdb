#include "Model/Automation/AutomationActionKind.h"

#include "Model/Automation/AutomationJson.h"

#include <algorithm>

namespace zavovoz {

namespace {

using ActionKind = AutomationActionKind;

struct ActionKindRow {
    ActionKind value;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* subtitle;
    const char16_t* symbol;
    // Offered by the step pickers (a retired kind still loads and shows, but is not offered).
    bool offered;
    // The kind's place in the step picker after a webhook trigger, from 1; 0 where a webhook
    // automation may not use it.
    int webhookPickerPlace;
    bool outsideWorkbook;
    bool producesOutput;
};

// In declaration order, so that a kind indexes its own row.
constexpr ActionKindRow kActionRows[] = {
    { ActionKind::updateField, u"updateField", u"Update field", u"Write a value into a field", u"pencil", true, 2,
        false, false },
    { ActionKind::createRecord, u"createRecord", u"Create record", u"Add a record to a table",
        u"plus.rectangle.on.rectangle", true, 1, false, false },
    { ActionKind::app, u"app", u"App", u"Run a connected app", u"square.grid.2x2", true, 0, true, true },
    { ActionKind::httpRequest, u"httpRequest", u"HTTP request", u"Input in, HTTP response out",
        u"arrow.left.arrow.right", true, 0, true, true },
    { ActionKind::browseWeb, u"browseWeb", u"Browse web", u"No longer available", u"globe", false, 0, false, false },
    { ActionKind::useAI, u"useAI", u"Use AI", u"Input in, AI result out", u"sparkles", true, 4, true, true },
    { ActionKind::showNotification, u"showNotification", u"Show notification", u"Input in, notification out", u"bell",
        true, 3, true, false },
};

constexpr bool rowsAreInOrder()
{
    int index = 0;
    for (const ActionKindRow& row : kActionRows) {
        if (static_cast<int>(row.value) != index++)
            return false;
    }
    return index == static_cast<int>(ActionKind::showNotification) + 1;
}
static_assert(rowsAreInOrder(), "the step kind table needs one row per kind, in declaration order");

const ActionKindRow& rowOf(ActionKind kind) { return kActionRows[static_cast<int>(kind)]; }

// The kinds whose rows pass `keep`, in row order.
template <typename Keep> QList<ActionKind> kindsWhere(Keep keep)
{
    QList<ActionKind> kinds;
    for (const ActionKindRow& row : kActionRows) {
        if (keep(row))
            kinds.append(row.value);
    }
    return kinds;
}

} // namespace

QString rawValue(AutomationActionKind kind) { return AutomationJson::rawText(kActionRows, kind); }

std::optional<AutomationActionKind> automationActionKindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kActionRows, raw);
}

QString title(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).title); }
QString subtitle(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).subtitle); }
QString systemImage(AutomationActionKind kind) { return QString::fromUtf16(rowOf(kind).symbol); }
bool isAllowedWithWebhookTrigger(AutomationActionKind kind) { return rowOf(kind).webhookPickerPlace > 0; }
bool runsOutsideWorkbook(AutomationActionKind kind) { return rowOf(kind).outsideWorkbook; }
bool producesStepOutput(AutomationActionKind kind) { return rowOf(kind).producesOutput; }

const QList<AutomationActionKind>& allAutomationActionKinds()
{
    static const QList<ActionKind> kinds = kindsWhere([](const ActionKindRow&) { return true; });
    return kinds;
}

const QList<AutomationActionKind>& availableAutomationActionKinds()
{
    static const QList<ActionKind> kinds = kindsWhere([](const ActionKindRow& row) { return row.offered; });
    return kinds;
}

const QList<AutomationActionKind>& webhookCompatibleAutomationActionKinds()
{
    static const QList<ActionKind> kinds = [] {
        QList<ActionKind> offered
            = kindsWhere([](const ActionKindRow& row) { return row.offered && row.webhookPickerPlace > 0; });
        std::sort(offered.begin(), offered.end(), [](ActionKind left, ActionKind right) {
            return rowOf(left).webhookPickerPlace < rowOf(right).webhookPickerPlace;
        });
        return offered;
    }();
    return kinds;
}

} // namespace zavovoz
