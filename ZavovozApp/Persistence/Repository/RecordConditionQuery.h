#pragma once
// The records of a table that satisfy an automation trigger's conditions (all of them), in
// table order: read from the project file for scheduled runs, without loading the project,
// or from a loaded workbook. Both roads apply one rule set: each condition is the view filter
// rule with whole-text equality (RecordFilterClause::textMatches). The file road applies it to
// the cells read from each field's index (a number or flag range to the typed copy where a
// cell has one), or inside SQLite through the connection's zavovoz_view_match for conditions
// that a record without a cell can meet. Condition values are used as given (a caller renders
// their today tokens first).
// The file operations run synchronously on the caller's thread and throw on failure; the
// repository owns this and must outlive it. The workbook operations are pure.

#include "Model/Automation/AutomationConditionRule.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QList>
#include <QUuid>
#include <QtGlobal>

namespace zavovoz {

class ProjectRepository;
class SqliteConnection;

class RecordConditionQuery {
public:
    explicit RecordConditionQuery(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    // Opens the project's file for the call and repeats the query while the file is busy, up
    // to the repository's busy deadline. An empty list returns none without opening anything.
    QList<QUuid> recordIDsMatchingConditions(
        const QUuid& projectID, const QUuid& tableID, const QList<AutomationConditionRule>& conditions) const;
    // The query on an open connection. None when the list is empty or a condition names no
    // live field of the table; a record without data never matches. Leaves the connection's
    // page cache at least pageCacheKibibytes wide, so that a connection kept for later queries
    // finds the field indexes in memory.
    static constexpr qint64 pageCacheKibibytes = 64 * 1024;
    static QList<QUuid> queryRecordIDsMatchingConditions(
        const QUuid& tableID, const QList<AutomationConditionRule>& conditions, SqliteConnection& connection);

    // The same on a loaded workbook: the table's records in order, skipping rows past its row
    // count and rows without data.
    static QList<QUuid> matchingRecordIDs(
        const QList<AutomationConditionRule>& conditions, const QUuid& tableID, const Workbook& workbook);
    // One condition on one cell of `sheet` (row and column from 1).
    static bool conditionMatches(
        const AutomationConditionRule& rule, qint64 row, qint64 column, const SpreadsheetSheet& sheet);

private:
    const ProjectRepository& m_repository;
};

} // namespace zavovoz
