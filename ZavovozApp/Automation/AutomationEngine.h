#pragma once
// The automation engine: applies the steps that only change the workbook (Update field,
// Create record, Show notification), decides trigger conditions on records, and checks
// automations, triggers and steps for what must be fixed before they can run. A plain value
// that each caller builds with its own handlers; it changes only the workbook it is given and
// never throws. Steps that reach outside the workbook are answered with a fixed sentence and
// left to the app. The checks are pure and static; any thread, its handlers called on it.

#include "Automation/AutomationActionExecutionResult.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Automation/AutomationWorkbookIndex.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunSummary.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Automation/AutomationValidation.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

struct AutomationEngine {
    using NotificationHandler = std::function<void(const QString& text)>;
    // The records that a link field of a record points to.
    using LinkedRecordTargetResolver = std::function<QList<QUuid>(const QUuid& recordID, const QUuid& linkFieldID)>;
    // Whether the app connection a step needs is saved.
    using AppConnectionPredicate = std::function<bool(const AutomationAction& action)>;

    AutomationTemplateRenderer renderer;
    NotificationHandler notificationHandler;
    LinkedRecordTargetResolver linkedRecordTargetResolver;
    AppConnectionPredicate hasSavedAppConnection;

    // An event deeper than this runs nothing; depth 3 still runs.
    static constexpr qint64 maxTriggerDepth = 3;

    using ActionKindFilter = std::function<bool(AutomationActionKind kind)>;
    using AutomationFilter = std::function<bool(const Automation& automation)>;

    // --- running automations for an event ---

    // Runs the automations the event starts, in run order, each step through `execute`; an
    // automation stops at its first step that did not apply. Every filter may be empty (all
    // pass). `isAppRunAutomation` names the automations left to the caller when a created
    // record would start them.
    AutomationRunSummary run(const AutomationRunTrigger& trigger, Workbook& workbook,
        const ActionKindFilter& actionKindFilter, const AutomationFilter& automationFilter,
        const AutomationFilter& isAppRunAutomation, AutomationWorkbookIndex& index) const;
    // One step: validated, run by kind, its output kept in the context, and the automations
    // of the records it created run before it returns.
    AutomationRunSummary execute(const AutomationAction& action, const Automation& automation,
        const AutomationRunTrigger& trigger, Workbook& workbook, AutomationRunContext& context,
        const ActionKindFilter& actionKindFilter, const AutomationFilter& automationFilter,
        const AutomationFilter& isAppRunAutomation, AutomationWorkbookIndex& index) const;
    // Whether the event starts the automation's trigger. Without an index the tables and
    // record lists are searched in order.
    static bool matches(const Automation& automation, const AutomationRunTrigger& trigger, const Workbook& workbook,
        AutomationWorkbookIndex* index = nullptr);
    // The workbook's automations in run order: order, creation time, identifier text.
    static QList<Automation> automationsInRunOrder(const Workbook& workbook);

    // --- steps in the workbook ---

    // linkedRecord, lookup, button, createdAt and updatedAt: automations never write them.
    static const QSet<SheetColumnType>& nonEditableTargetFieldTypes();
    static bool isEditableTargetFieldType(SheetColumnType type);

    // Runs the step of a single-step copy of an automation (its legacy `action`) by kind; the
    // kinds that run in the app are refused with their sentence. `automation.trigger` tells
    // whether the step has a trigger record (a webhook trigger has none).
    AutomationActionExecutionResult performAction(const Automation& automation, const AutomationRunTrigger& trigger,
        Workbook& workbook, const AutomationRunContext& context, AutomationWorkbookIndex& index) const;
    AutomationActionExecutionResult updateField(const Automation& automation, const AutomationRunTrigger& trigger,
        Workbook& workbook, const AutomationRunContext& context, AutomationWorkbookIndex& index) const;
    std::optional<AutomationUpdateFieldTarget> resolveUpdateFieldTarget(const Automation& automation,
        const AutomationRunTrigger& trigger, const Workbook& workbook, AutomationWorkbookIndex& index) const;
    AutomationActionExecutionResult createRecord(const Automation& automation, const AutomationRunTrigger& trigger,
        Workbook& workbook, const AutomationRunContext& context, AutomationWorkbookIndex& index) const;
    AutomationActionExecutionResult showNotification(const Automation& automation, const AutomationRunTrigger& trigger,
        const Workbook& workbook, const AutomationRunContext& context, AutomationWorkbookIndex& index) const;

    // The text to store for a rendered value in a column of `table`, fitted as typing it into
    // the grid would be (a select column may gain options); none with the refusal sentence.
    struct FittedValue {
        std::optional<QString> text;
        QString refusal;
    };
    static FittedValue fitValue(const QString& rendered, qint64 column, SpreadsheetSheet& table);

    // --- trigger conditions ---

    static bool conditionMatches(
        const AutomationConditionRule& condition, qint64 row, qint64 column, const SpreadsheetSheet& table);
    static bool conditionValuesEqual(QStringView cellText, QStringView conditionText, SheetColumnType type);
    // -1, 0 or 1: the cell's text before, with or after the condition's.
    static int compareConditionValues(QStringView cellText, QStringView conditionText, SheetColumnType type);
    static std::optional<QDateTime> parseConditionDate(QStringView text);
    // The table's non-blank records that meet every condition, in record order.
    static QList<QUuid> matchingRecordIDs(
        const QList<AutomationConditionRule>& conditions, const QUuid& tableID, const Workbook& workbook);

    // --- validation ---

    // What one step can see where it stands in its automation.
    struct ActionCheckContext {
        Automation automation; // reduced to the checked step
        AutomationAction action;
        const SpreadsheetSheet* triggerSheet = nullptr; // none after a webhook trigger
        const Workbook* workbook = nullptr;
        QSet<QUuid> availableActionIDs;
        QSet<AutomationTriggerOutputSource> availableTriggerOutputs;
        AppConnectionPredicate hasSavedAppConnection;
    };

    // Whether every token of a template has something to render.
    static AutomationValidation validateTemplateReferences(QStringView valueTemplate,
        const SpreadsheetSheet* triggerSheet, const QSet<QUuid>& availableActionIDs,
        const QSet<AutomationTriggerOutputSource>& availableTriggerOutputs);
    static AutomationValidation validateActionInContext(const ActionCheckContext& context);
    static AutomationValidation validateUpdateFieldAction(const ActionCheckContext& context);
    static AutomationValidation validateCreateRecordAction(const ActionCheckContext& context);
    static AutomationValidation validateHTTPRequestAction(const ActionCheckContext& context);
    static AutomationValidation validateUseAIAction(const ActionCheckContext& context);
    static AutomationValidation validateNotificationAction(const ActionCheckContext& context);
    static AutomationValidation validateAppAction(const ActionCheckContext& context);
    // The whole automation: trigger, schedule, conditions, then every step in order.
    static AutomationValidation validate(
        const Automation& automation, const Workbook& workbook, const AppConnectionPredicate& hasSavedAppConnection);
    // One step with the context it has in its automation.
    static AutomationValidation validateAction(const AutomationAction& action, const Automation& automation,
        const Workbook& workbook, const AppConnectionPredicate& hasSavedAppConnection);

    // The automation with only this step, in both step fields.
    static Automation singleStepCopy(const Automation& automation, const AutomationAction& action);

private:
    // The automations that `events` (a step's created records) start, each step through
    // `execute`, appended to `summary`; the app's automations are left out.
    void runStartedAutomations(const QList<AutomationRunTrigger>& events, Workbook& workbook,
        const ActionKindFilter& actionKindFilter, const AutomationFilter& automationFilter,
        const AutomationFilter& isAppRunAutomation, AutomationWorkbookIndex& index,
        AutomationRunSummary& summary) const;
};

} // namespace zavovoz
