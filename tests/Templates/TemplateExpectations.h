#pragma once
// Expectations of a stored template project written by field and record names rather than
// identifiers: link and button settings, views, automations with their templates, link lists
// both ways, cell kinds and the sample data's address rule. Each check fails the running test.

#include "TemplateChecks.h"

#include "Model/Automation/Automation.h"
#include "Model/CellType.h"
#include "Model/SheetViewType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterOperation.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Templates/TemplateModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <tuple>
#include <utility>

namespace zavovoz::testing {

// The column of the field named `name`; fails the test (and gives 0) when there is none.
qint64 columnNamed(const SpreadsheetSheet& table, const QString& name);

struct ExpectedLinkField {
    QString table {};
    QString field {};
    QString target {};
    QString inverseField {}; // the target's field that links back
    bool multiple = false;
};
// Target table, inverse field, multiplicity and the target's first field as display field.
void expectLinkFields(const Workbook& workbook, const QList<ExpectedLinkField>& expected);

struct ExpectedButton {
    QString table {};
    QString field {};
    QString label {};
};
// Only button options: an SMS action with the label, no recipient and empty message templates.
void expectButtons(const Workbook& workbook, const QList<ExpectedButton>& expected);

struct ExpectedView {
    QString name {};
    SheetViewType type = SheetViewType::grid;
    bool isDefault = false;
    QStringList ascendingSorts {}; // fields
    QString calendarStart {};
    QString calendarColor {};
    QStringList calendarFields {};
    QString kanbanGroup {};
    QStringList kanbanFields {};
};
// The views in order, the active one by name; nothing else set on any view.
void expectViews(const SpreadsheetSheet& table, const QList<ExpectedView>& expected, const QString& activeView);

// The project's name, its tables in order with their shapes, table 0 active with its views, and
// every other table with only the default view.
void expectProjectShape(const Workbook& workbook, const QString& name, const QList<ExpectedTable>& tables,
    const QList<ExpectedView>& firstTableViews, const QString& firstTableActiveView);

// Templates are written with "{Name}" for the field token of the trigger table's field Name and
// "{answer}" for the answer token of the automation's first step.
struct ExpectedNamedCondition {
    QString field {};
    ViewFilterOperation operation = ViewFilterOperation::equals;
    QString value {};
};
struct ExpectedStep {
    AutomationActionKind kind = AutomationActionKind::updateField;
    QString targetTable {}; // empty: none
    QString targetField {}; // empty: none
    QString valueTemplate {};
    QList<std::pair<QString, QString>> mappings {}; // target field, template
};
struct ExpectedAutomationSetup {
    QString name {};
    bool enabled = true;
    AutomationTriggerKind trigger = AutomationTriggerKind::buttonClick;
    QString table {};
    QString buttonField {}; // empty: none
    QList<ExpectedNamedCondition> conditions {};
    QList<ExpectedStep> steps {};
};
// expectAutomations, then what it leaves: the button field, the conditions, and each step's
// targets, templates and mappings, a GET without HTTP or app settings.
void expectAutomationSetups(const Workbook& workbook, const QList<ExpectedAutomationSetup>& expected);

struct ExpectedLinks {
    QString table {};
    QString field {};
    QString record {};
    QStringList targets {}; // column-1 texts of the linked records, in order
};
// The stored link lists of the named records, forward or mirrored, in this order (through
// expectLinkLists, the link field naming its target).
void expectLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook,
    const QList<ExpectedLinks>& expected);

// The model's links as runs of one source field each ("Table Field", length), in list order.
QList<std::pair<QString, qsizetype>> linkRuns(const TemplateModel& model);

// Every value cell of the field has this kind.
void expectCellKinds(const Workbook& workbook, const QList<std::tuple<QString, QString, CellType>>& expected);
// Each record's address is the lower-case first word of its person's name, "@" and a dotted
// domain reserved for examples; gives the domains of the records in record order.
QStringList expectAddressesFromFirstNames(
    const SpreadsheetSheet& table, const QString& personField, const QString& emailField);

} // namespace zavovoz::testing
