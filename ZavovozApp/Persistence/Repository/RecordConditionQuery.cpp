#include "Persistence/Repository/RecordConditionQuery.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Support/UuidText.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The cells of one condition that only a record's own passing cell meets, by rowid.
struct PassingCells {
    QByteArray fieldID; // as stored
    std::vector<qint64> rows;

    bool holds(qint64 row) const { return std::binary_search(rows.cbegin(), rows.cend(), row); }
};

// The records whose cells pass every condition of `passing`, as their stored ids. The fewest
// cells drive: each is read for its record, and the record's other cells, which the cell
// writer stores next to it, are read from the same page; only a cell not found there is looked
// up by record and field.
QList<QByteArray> passingRecords(std::vector<PassingCells>& passing, qsizetype fieldCount, SqliteConnection& connection)
{
    std::sort(passing.begin(), passing.end(),
        [](const PassingCells& a, const PassingCells& b) { return a.rows.size() < b.rows.size(); });
    const PassingCells& driver = passing.front();
    QList<QByteArray> records;
    if (driver.rows.empty())
        return records;
    SqliteStatement forward = connection.prepare(
        QStringLiteral("SELECT rowid, record_id, field_id FROM cells WHERE rowid >= ? ORDER BY rowid"));
    SqliteStatement backward = connection.prepare(
        QStringLiteral("SELECT rowid, record_id, field_id FROM cells WHERE rowid < ? ORDER BY rowid DESC"));
    SqliteStatement byRecord
        = connection.prepare(QStringLiteral("SELECT rowid FROM cells WHERE record_id = ? AND field_id = ?"));
    // A record has one cell a field; past this many neighbours the lookup is cheaper.
    const qsizetype reach = fieldCount + 1;
    const size_t others = passing.size() - 1;
    std::vector<std::optional<qint64>> found(others);
    for (const qint64 cell : driver.rows) {
        forward.bindInteger(1, cell);
        if (!forward.step() || forward.row().rawInteger(0) != cell) {
            forward.reset();
            continue; // gone since its index was read
        }
        const QByteArray record = forward.row().rawBytes(1);
        std::fill(found.begin(), found.end(), std::nullopt);
        size_t missing = others;
        const auto collect = [&](SqliteStatement& statement) {
            for (qsizetype seen = 0; missing > 0 && seen < reach && statement.step(); ++seen) {
                const SqliteRow row = statement.row();
                if (row.rawView(1) != record)
                    break;
                for (size_t i = 0; i < others; ++i)
                    if (!found[i] && row.rawView(2) == passing[i + 1].fieldID) {
                        found[i] = row.rawInteger(0);
                        --missing;
                    }
            }
            statement.reset();
        };
        collect(forward);
        if (missing > 0) {
            backward.bindInteger(1, cell);
            collect(backward);
        }
        bool holds = true;
        for (size_t i = 0; i < others && holds; ++i) {
            if (!found[i]) {
                byRecord.bindHeldText(1, record);
                byRecord.bindHeldText(2, passing[i + 1].fieldID);
                if (byRecord.step())
                    found[i] = byRecord.row().rawInteger(0);
                byRecord.reset();
            }
            holds = found[i] && passing[i + 1].holds(*found[i]);
        }
        if (holds)
            records.append(record);
    }
    return records;
}

// The stored ids as a JSON array of strings, for json_each.
QByteArray jsonTextArray(const QList<QByteArray>& texts)
{
    QByteArray json("[");
    json.reserve(texts.size() * 40 + 2);
    for (const QByteArray& text : texts) {
        if (json.size() > 1)
            json.append(',');
        json.append('"');
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                json.append('\\').append(c);
            } else if (uchar(c) < 0x20) {
                json.append(QStringLiteral("\\u%1").arg(int(uchar(c)), 4, 16, QLatin1Char('0')).toLatin1());
            } else {
                json.append(c);
            }
        }
        json.append('"');
    }
    json.append(']');
    return json;
}

} // namespace

QList<QUuid> RecordConditionQuery::recordIDsMatchingConditions(
    const QUuid& projectID, const QUuid& tableID, const QList<AutomationConditionRule>& conditions) const
{
    if (conditions.isEmpty())
        return {};
    const ProjectLocation location = m_repository.projectLocation(projectID);
    // Each attempt opens the file afresh; the query only reads, so it waits on no writer.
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
    // Several statements read one snapshot of the file; only reads are made.
    SqliteSavepoint snapshot(connection, "record_conditions");
    QList<SqlValue> arguments { SqlValue::uuid(tableID) };
    QStringList clauses { QStringLiteral("r.table_id = ?"), QStringLiteral("r.deleted_at IS NULL") };
    bool passingHoldData = false;
    // The conditions that only a record's own passing cell meets are met by the cells found in
    // their fields' indexes; the records of those cells that meet them all are then tested on
    // the others.
    std::vector<PassingCells> passing;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        passingHoldData = passingHoldData
            || RecordFilterClause::impliesData(rules.at(i), *ruleFields.at(i), TextEquality::wholeText);
        if (std::optional<std::vector<qint64>> rows = RecordFilterClause::passingCellRows(
                rules.at(i), *ruleFields.at(i), TextEquality::wholeText, connection)) {
            if (rows->empty()) {
                snapshot.release();
                return {};
            }
            passing.push_back({ UuidText::format(ruleFields.at(i)->id).toLatin1(), std::move(*rows) });
            continue;
        }
        clauses.append(RecordFilterClause::clause(rules.at(i), *ruleFields.at(i), arguments, TextEquality::wholeText));
    }
    // A record without data never matches; a condition that only a non-empty text passes
    // already says so, and the test of every record's cells is left out.
    if (!passingHoldData)
        clauses.append(RecordFilterClause::recordHasDataCondition());
    QString sql = QStringLiteral("SELECT r.id\n");
    if (!passing.empty()) {
        const QList<QByteArray> records = passingRecords(passing, fields.size(), connection);
        if (records.isEmpty()) {
            snapshot.release();
            return {};
        }
        // Each passing record is found by its id, and the table's other records are never read;
        // a field's cell is unique to its record, so no record comes twice.
        sql += QStringLiteral("FROM json_each(?) AS p\nCROSS JOIN records r ON r.id = p.value\n");
        arguments.prepend(SqlValue(QString::fromUtf8(jsonTextArray(records))));
    } else {
        sql += QStringLiteral("FROM records r\n");
    }
    sql += QStringLiteral("WHERE ") + clauses.join(QStringLiteral(" AND "))
        + QStringLiteral("\nORDER BY r.order_index ASC, r.id ASC");
    QList<QUuid> ids;
    connection.query(sql, arguments, [&](const SqliteRow& row) { ids.append(RowReaders::storedUUID(row, 0)); });
    snapshot.release();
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
