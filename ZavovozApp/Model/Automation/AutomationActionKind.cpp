/*
 * Answers each question about a kind of automation step from a single table with one row per kind.
 * A kind's enumerator value is the index of its row, and a compile-time check over the whole table
 * guards that link. The texts, symbols and flags are read straight from the row, while the raw
 * text is looked up in the same table through the shared JSON helpers. The three kind lists are
 * filtered from the table on first use and then kept, so a new kind needs its enumerator and a row
 * but no list to edit.
 */
#include "Model/Automation/AutomationActionKind.h"

#include "Model/Automation/AutomationJson.h"

#include <algorithm>

namespace zavovoz {

namespace {

using ActionKind = AutomationActionKind;

// What a kind of step is, by the flags of its row.
struct ActionKindFlags {
    // Offered by the step pickers (a retired kind still loads and shows, but is not offered).
    bool offered;
    bool outsideWorkbook;
    bool producesOutput;
};

// Holds only literal pointers and plain values, so the table is a compile-time constant that the
// static_assert below can walk.
struct ActionKindRow {
    ActionKind value;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* subtitle;
    const char16_t* symbol;
    ActionKindFlags is;
    // The kind's place in the step picker after a webhook trigger, from 1; 0 where a webhook
    // automation may not use it.
    int webhookPickerPlace;
};

// The kinds of step, by name; the rows below pick one.
constexpr ActionKindFlags inWorkbook { .offered = true, .outsideWorkbook = false, .producesOutput = false };
constexpr ActionKindFlags answersFromOutside { .offered = true, .outsideWorkbook = true, .producesOutput = true };
constexpr ActionKindFlags actsOutside { .offered = true, .outsideWorkbook = true, .producesOutput = false };
// With both other flags false, a browseWeb step counts neither as running outside the workbook nor
// as having an output for later steps.
constexpr ActionKindFlags retired { .offered = false, .outsideWorkbook = false, .producesOutput = false };

// In declaration order, so that a kind indexes its own row.
constexpr ActionKindRow kActionRows[] = {
    { ActionKind::updateField, u"updateField", u"Update field", u"Write a value into a field", u"pencil", inWorkbook,
        2 },
    { ActionKind::createRecord, u"createRecord", u"Create record", u"Add a record to a table",
        u"plus.rectangle.on.rectangle", inWorkbook, 1 },
    { ActionKind::app, u"app", u"App", u"Run a connected app", u"square.grid.2x2", answersFromOutside, 0 },
    { ActionKind::httpRequest, u"httpRequest", u"HTTP request", u"Input in, HTTP response out",
        u"arrow.left.arrow.right", answersFromOutside, 0 },
    { ActionKind::browseWeb, u"browseWeb", u"Browse web", u"No longer available", u"globe", retired, 0 },
    { ActionKind::useAI, u"useAI", u"Use AI", u"Input in, AI result out", u"sparkles", answersFromOutside, 4 },
    { ActionKind::showNotification, u"showNotification", u"Show notification", u"Input in, notification out", u"bell",
        actsOutside, 3 },
};

// Walks the rows while counting from 0. With the seven rows in place the count ends at 7, which
// equals showNotification (6) plus 1; a missing last row would end it at 6, and two swapped rows
// fail inside the loop. showNotification stands for the last enumerator, so a kind declared after
// it has to take its place in the final comparison.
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

// Indexes without a range check, so the kind must be a declared enumerator. Text from a file
// becomes one through automationActionKindFromRawValue, which gives none for unknown text.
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
// The place serves both as permission and as sort key: giving a kind a place above 0 also puts it
// into the webhook picker if it is offered.
bool isAllowedWithWebhookTrigger(AutomationActionKind kind) { return rowOf(kind).webhookPickerPlace > 0; }
bool runsOutsideWorkbook(AutomationActionKind kind) { return rowOf(kind).is.outsideWorkbook; }
bool producesStepOutput(AutomationActionKind kind) { return rowOf(kind).is.producesOutput; }

const QList<AutomationActionKind>& allAutomationActionKinds()
{
    // Built once, on the first call; the language makes that initialization thread-safe, and the
    // returned reference stays valid for later calls.
    static const QList<ActionKind> kinds = kindsWhere([](const ActionKindRow&) { return true; });
    return kinds;
}

const QList<AutomationActionKind>& availableAutomationActionKinds()
{
    static const QList<ActionKind> kinds = kindsWhere([](const ActionKindRow& row) { return row.is.offered; });
    return kinds;
}

const QList<AutomationActionKind>& webhookCompatibleAutomationActionKinds()
{
    static const QList<ActionKind> kinds = [] {
        QList<ActionKind> offered
            = kindsWhere([](const ActionKindRow& row) { return row.is.offered && row.webhookPickerPlace > 0; });
        // Places, not rows, decide the order: createRecord (1), updateField (2), showNotification
        // (3), useAI (4). std::sort does not keep the order of equal elements, so the places above
        // 0 must differ from each other.
        std::sort(offered.begin(), offered.end(), [](ActionKind left, ActionKind right) {
            return rowOf(left).webhookPickerPlace < rowOf(right).webhookPickerPlace;
        });
        return offered;
    }();
    return kinds;
}

} // namespace zavovoz
