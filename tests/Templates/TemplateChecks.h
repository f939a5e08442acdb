#pragma once
// Checks shared by the suites of the built-in templates: every identifier a project carries,
// a table's shape against a small expected record, the names of linked records as stored, and
// creating a template in a temporary library.

#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationTriggerKind.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Templates/TemplateTableDeclaration.h"
#include "TestSupport/TemporaryFolder.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <utility>

namespace zavovoz::testing {

// People (Name, Availability, Tasks) and Tasks (Task, Assignee, Status, Availability lookup,
// Hand off button), linked both ways: Ann and Bo; Plan, Build and Ship.
QList<TemplateTableDeclaration> twoLinkedTables();

// Every identifier of a workbook: tables, fields, records, views and their sort and filter
// rules, select options, automations, their steps, conditions and mappings.
QSet<QUuid> collectIdentifiers(const Workbook& workbook);

struct ExpectedTable {
    QString name;
    QList<std::pair<QString, SheetColumnType>> fields; // column 1 first
    qsizetype records = 0; // records that hold a cell
    QMap<qint64, QStringList> selectLabels; // by column
};

// Name, field names and types in order, the record count, select labels, 31 record slots.
void expectTableShape(const SpreadsheetSheet& table, const ExpectedTable& expected);

// The table named `name`; fails the test when there is none.
const SpreadsheetSheet& tableNamed(const Workbook& workbook, const QString& name);
// The record whose column-1 text is `name`.
QUuid recordNamed(const SpreadsheetSheet& table, const QString& name);
// Column 1 of a record.
QString recordName(const SpreadsheetSheet& table, const QUuid& recordID);
// The column-1 texts of the records a stored link list of `source`'s record points to.
QStringList linkedNames(const ProjectRepository& repository, const QUuid& projectID, const SpreadsheetSheet& source,
    const QString& recordName, qint64 column, const SpreadsheetSheet& target);

struct ExpectedAutomation {
    QString name;
    bool enabled = true;
    AutomationTriggerKind trigger = AutomationTriggerKind::buttonClick;
    QString table; // the trigger's
    QList<AutomationActionKind> steps;
};

// Names, states, trigger kinds and tables, step kinds in order, the settings every template
// step and trigger shares (selected, local model), the single step and the order.
void expectAutomations(const Workbook& workbook, const QList<ExpectedAutomation>& expected);

// What two builds of one template share: table names, cell texts by address, column types,
// view names and types, automation names; identifiers left out.
QStringList describeContent(const Workbook& workbook);

// A library in a temporary folder that can be opened again, as the next launch would.
class TemplateLibrary {
public:
    std::unique_ptr<ProjectRepository> open() const;

private:
    TemporaryFolder m_folder;
};

} // namespace zavovoz::testing
