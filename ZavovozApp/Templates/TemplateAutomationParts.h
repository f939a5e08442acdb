#pragma once
// The views, automations and workbook of a built-in template, made the one way every template
// makes them: fresh identifiers, times of the build, steps and triggers selected, every step
// on the local model with a plain GET and no app settings.
// Pure functions (they read the clock and make fresh identifiers), any thread.

#include "Model/Automation/Automation.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterOperation.h"
#include "Model/ViewSortDirection.h"
#include "Templates/TemplateModel.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class TemplateViewDefault { no, yes };
enum class TemplateAutomationState { disabled, enabled };

struct TemplateSort {
    qint64 column = 1;
    ViewSortDirection direction = ViewSortDirection::ascending;
};

struct TemplateFilter {
    qint64 column = 1;
    ViewFilterOperation operation = ViewFilterOperation::equals;
    QString value;
};

struct TemplateCondition {
    QUuid fieldID;
    ViewFilterOperation operation = ViewFilterOperation::equals;
    QString value;
};

struct TemplateMapping {
    QUuid targetFieldID;
    QString valueTemplate;
};

// "{{field:" + id in upper case + "}}".
QString templateFieldToken(const QUuid& fieldID);
// "{{action:" + step id in upper case + ":response}}".
QString templateOutputToken(const QUuid& stepID);

// A view of the template's own: the filters and sorts given (fresh ids), nothing hidden, no
// column order or widths, no search, no frozen columns, density 1, empty board settings;
// templates set the rest on the value.
SheetView makeTemplateView(const QString& name, SheetViewType type, TemplateViewDefault isDefault,
    const QList<TemplateFilter>& filters = {}, const QList<TemplateSort>& sorts = {});

// A step with a fresh id; targets only where given.
AutomationAction makeTemplateStep(AutomationActionKind kind, const std::optional<QUuid>& targetTableID,
    const std::optional<QUuid>& targetFieldID, const QString& valueTemplate = {},
    const QList<TemplateMapping>& mappings = {});
// A selected trigger on `tableID`; `fieldID` is the button field of a button click.
AutomationTrigger makeTemplateTrigger(AutomationTriggerKind kind, const QUuid& tableID,
    const std::optional<QUuid>& fieldID = std::nullopt, const QList<TemplateCondition>& conditions = {});
// Fresh id, no schedule, no test outputs, the first step as the single step.
Automation makeTemplateAutomation(const QString& name, TemplateAutomationState state, const AutomationTrigger& trigger,
    const QList<AutomationAction>& steps, qint64 order);

// The workbook through the normalising initializer: version 1, no record links inside.
TemplateModel assembleTemplateModel(const QString& projectName, const QList<SpreadsheetSheet>& sheets,
    qint64 activeSheetIndex, const QList<Automation>& automations, const QList<TemplateLink>& links);

} // namespace zavovoz
