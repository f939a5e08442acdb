#pragma once
// Checks shared by the suites of the built-in templates: every identifier a project carries,
// a table's shape against a small expected record, the names of linked records as stored, and
// creating a template in a temporary library.

#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Templates/TemplateTableDeclaration.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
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

} // namespace zavovoz::testing
