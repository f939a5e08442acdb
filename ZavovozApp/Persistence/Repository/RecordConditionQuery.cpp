#include "Persistence/Repository/RecordConditionQuery.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Persistence/Window/TableRecordOrderReader.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The order in which conditions narrow the records: whole-text equality usually leaves the
// fewest, then containment, then ranges, then the rest; ties keep their order.
QList<qsizetype> selectiveFirst(const QList<ViewFilterRule>& rules)
{
    auto rank = [](ViewFilterOperation operation) {
        switch (operation) {
        case ViewFilterOperation::equals:
            return 0;
        case ViewFilterOperation::contains:
            return 1;
        case ViewFilterOperation::greaterThan:
        case ViewFilterOperation::lessThan:
        case ViewFilterOperation::greaterThanOrEqual:
        case ViewFilterOperation::lessThanOrEqual:
            return 2;
        default:
            return 3;
        }
    };
    QList<qsizetype> order;
    for (qsizetype i = 0; i < rules.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return rank(rules.at(a).operation) < rank(rules.at(b).operation); });
    return order;
}

} // namespace

QList<QUuid> RecordConditionQuery::recordIDsMatchingConditions(
    const QUuid& projectID, const QUuid& tableID, const QList<AutomationConditionRule>& conditions) const
{
    if (conditions.isEmpty())
        return {};
    const ProjectLocation location = m_repository.projectLocation(projectID);
    // Each attempt opens the file afresh; the query only reads and holds no transaction.
    return m_repository.busyRetryPolicy().run([&] {
        ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
        return queryRecordIDsMatchingConditions(tableID, conditions, database.connection());
    });
}

QList<QUuid> RecordConditionQuery::queryRecordIDsMatchingConditions(
    const QUuid& tableID, const QList<AutomationConditionRule>& conditions, SqliteConnection& connection)
{
    if (conditions.isEmpty())
        return {};
    const QList<StoredField> fields = ProjectReader::loadFields(tableID, connection);
    QList<ViewFilterRule> rules;
    QList<const StoredField*> ruleFields;
    for (const AutomationConditionRule& condition : conditions) {
        const auto field = std::find_if(fields.cbegin(), fields.cend(),
            [&](const StoredField& candidate) { return condition.fieldID && candidate.id == *condition.fieldID; });
        if (field == fields.cend())
            return {};
        ViewFilterRule rule;
        rule.id = condition.id;
        rule.column = qint64(field - fields.cbegin()) + 1;
        rule.operation = condition.operation;
        rule.value = condition.value;
        rules.append(rule);
        ruleFields.append(&*field);
    }
    TableRecordOrderReader::prepareDerivedTexts(tableID, fields, rules, {}, connection);
    QList<SqlValue> arguments;
    QList<SqlValue> clauseArguments { SqlValue::uuid(tableID) };
    QStringList clauses { QStringLiteral("r.table_id = ?"), QStringLiteral("r.deleted_at IS NULL") };
    bool passingHoldData = false;
    // The conditions that only a record's own passing cell meets are intersected, the likely
    // most selective first: it reads its field's index once, each later one only the cells
    // of the records still in. The others are tested on every record.
    std::optional<RecordFilterClause::RecordSet> passing;
    for (const qsizetype i : selectiveFirst(rules)) {
        passingHoldData = passingHoldData
            || RecordFilterClause::impliesData(rules.at(i), *ruleFields.at(i), TextEquality::wholeText);
        if (auto narrowed = RecordFilterClause::passingCellRecords(
                rules.at(i), *ruleFields.at(i), TextEquality::wholeText, passing)) {
            passing = std::move(narrowed);
            continue;
        }
        clauses.append(
            RecordFilterClause::clause(rules.at(i), *ruleFields.at(i), clauseArguments, TextEquality::wholeText));
    }
    // A record without data never matches; a condition that only a non-empty text passes
    // already says so, and the test of every record's cells is left out.
    if (!passingHoldData)
        clauses.append(RecordFilterClause::recordHasDataCondition());
    QString sql = QStringLiteral("SELECT r.id\n");
    if (passing) {
        // The passing records drive: each is found by its id, and the table's other records
        // are never read. A field's cell is unique to its record, so no record comes twice.
        sql += QStringLiteral("FROM (") + passing->sql
            + QStringLiteral(") AS p\nCROSS JOIN records r ON r.id = p.record_id\n");
        arguments = passing->arguments;
    } else {
        sql += QStringLiteral("FROM records r\n");
    }
    arguments << clauseArguments;
    sql += QStringLiteral("WHERE ") + clauses.join(QStringLiteral(" AND "))
        + QStringLiteral("\nORDER BY r.order_index ASC, r.id ASC");
    QList<QUuid> ids;
    connection.query(sql, arguments, [&](const SqliteRow& row) { ids.append(RowReaders::storedUUID(row, 0)); });
    return ids;
}

bool RecordConditionQuery::conditionMatches(
    const AutomationConditionRule& rule, qint64 row, qint64 column, const SpreadsheetSheet& sheet)
{
    const qint64 at = std::max<qint64>(column, 1);
    return RecordFilterClause::textMatches(rule.operation, ViewRowRules::viewColumnType(at, sheet),
        TextEquality::wholeText, ViewRowRules::viewComparisonText(sheet, std::max<qint64>(row, 1), at), rule.value);
}

QList<QUuid> RecordConditionQuery::matchingRecordIDs(
    const QList<AutomationConditionRule>& conditions, const QUuid& tableID, const Workbook& workbook)
{
    if (conditions.isEmpty())
        return {};
    const auto sheet = std::find_if(workbook.sheets().cbegin(), workbook.sheets().cend(),
        [&](const SpreadsheetSheet& candidate) { return candidate.id() == tableID; });
    if (sheet == workbook.sheets().cend())
        return {};
    QList<qint64> columns;
    for (const AutomationConditionRule& condition : conditions) {
        const qsizetype index = condition.fieldID ? sheet->fieldIDs().indexOf(*condition.fieldID) : -1;
        if (index < 0)
            return {};
        columns.append(index + 1);
    }
    QList<QUuid> ids;
    const QSet<qint64> rowsWithData = ViewRowRules::rowsWithData(*sheet);
    for (qsizetype i = 0; i < sheet->recordIDs().size(); ++i) {
        const qint64 row = sheet->firstRecordRow() + i;
        if (row > sheet->rowCountHint() || !rowsWithData.contains(row))
            continue;
        bool holds = true;
        for (qsizetype c = 0; c < conditions.size() && holds; ++c)
            holds = conditionMatches(conditions.at(c), row, columns.at(c), *sheet);
        if (holds)
            ids.append(sheet->recordIDs().at(i));
    }
    return ids;
}

} // namespace zavovoz
