#include "Persistence/Repository/RecordConditionQuery.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Support/UuidText.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zavovoz {

namespace {

// The records that pass every condition read so far, as their stored ids: those of the first
// condition copied into one buffer, then kept while each later one passes them too, so that a
// passing cell of a later condition costs a lookup, not a copy.
class PassingRecords {
public:
    void addFirst(QByteArrayView id)
    {
        m_spans.emplace_back(m_bytes.size(), id.size());
        m_bytes.append(id);
    }

    // Ends the first condition's reading.
    void seal()
    {
        m_kept.reserve(m_spans.size());
        for (const auto& [offset, length] : m_spans)
            m_kept.insert(std::string_view(m_bytes.constData() + offset, size_t(length)));
        m_spans = {};
    }

    // Keeps the records that `read` hands over, unless it answers false (it read none).
    template <typename Read> bool keepOnly(Read&& read)
    {
        std::unordered_set<std::string_view> kept;
        kept.reserve(m_kept.size());
        const bool applies = read([&](QByteArrayView id) {
            const auto found = m_kept.find(std::string_view(id.data(), size_t(id.size())));
            if (found != m_kept.end())
                kept.insert(*found);
        });
        if (applies)
            m_kept = std::move(kept);
        return applies;
    }

    bool isEmpty() const { return m_kept.empty(); }
    const std::unordered_set<std::string_view>& ids() const { return m_kept; }

private:
    QByteArray m_bytes;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;
    std::unordered_set<std::string_view> m_kept;
};

// The stored ids as a JSON array of strings, for json_each, in ascending order: the records'
// key order, so that their lookups walk the key index and the table forward rather than
// jumping about in them.
QByteArray jsonTextArray(const std::unordered_set<std::string_view>& ids)
{
    std::vector<std::string_view> texts(ids.cbegin(), ids.cend());
    std::sort(texts.begin(), texts.end());
    QByteArray json("[");
    json.reserve(qsizetype(texts.size()) * 40 + 2);
    for (const std::string_view text : texts) {
        if (json.size() > 1)
            json.append(',');
        json.append('"');
        // Stored ids are UUID text, which needs no escape: copied whole.
        if (std::all_of(text.begin(), text.end(), [](char c) { return c != '"' && c != '\\' && uchar(c) >= 0x20; })) {
            json.append(text.data(), qsizetype(text.size()));
            json.append('"');
            continue;
        }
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

// A query reads each condition's field index whole; with SQLite's default 2 MB cache every
// query reads it from the system again. The cache is left wide, since narrowing it drops the
// pages (a connection opened for the call closes with it); it grows only as pages are read.
void widenPageCache(SqliteConnection& connection)
{
    qint64 setting = 0;
    connection.queryFirst(
        QStringLiteral("PRAGMA cache_size"), {}, [&](const SqliteRow& row) { setting = row.integer(0); });
    // A negative setting is in KiB, a positive one in pages of 4 KiB.
    const qint64 kibibytes = setting < 0 ? -setting : setting * 4;
    if (kibibytes < RecordConditionQuery::pageCacheKibibytes)
        connection.executeScript(
            QStringLiteral("PRAGMA cache_size = -%1").arg(RecordConditionQuery::pageCacheKibibytes));
}

// Each condition as the filter rule of its field's column, beside that field; false when a
// condition names no field of the table.
bool filterRulesOf(const QList<AutomationConditionRule>& conditions, const QList<StoredField>& fields,
    QList<ViewFilterRule>& rules, QList<const StoredField*>& ruleFields)
{
    for (const AutomationConditionRule& condition : conditions) {
        const auto field = std::find_if(fields.cbegin(), fields.cend(),
            [&](const StoredField& candidate) { return condition.fieldID && candidate.id == *condition.fieldID; });
        if (field == fields.cend())
            return false;
        ViewFilterRule rule;
        rule.id = condition.id;
        rule.column = qint64(field - fields.cbegin()) + 1;
        rule.operation = condition.operation;
        rule.value = condition.value;
        rules.append(rule);
        ruleFields.append(&*field);
    }
    return true;
}

// The ids of the records that meet `clauses`, in record order; among `passing` only, when given.
QString matchingRecordsStatement(const PassingRecords* passing, const QStringList& clauses, QList<SqlValue>& arguments)
{
    QString sql = QStringLiteral("SELECT r.id\n");
    if (passing) {
        // Each passing record is found by its id, and the table's other records are never read;
        // a field's cell is unique to its record, so no record comes twice.
        sql += QStringLiteral("FROM json_each(?) AS p\nCROSS JOIN records r ON r.id = p.value\n");
        arguments.prepend(SqlValue(QString::fromUtf8(jsonTextArray(passing->ids()))));
    } else {
        sql += QStringLiteral("FROM records r\n");
    }
    return sql + QStringLiteral("WHERE ") + clauses.join(QStringLiteral(" AND "))
        + QStringLiteral("\nORDER BY r.order_index ASC, r.id ASC");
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
    if (!filterRulesOf(conditions, fields, rules, ruleFields))
        return {};
    widenPageCache(connection);
    TableRecordOrderReader::prepareDerivedTexts(tableID, fields, rules, {}, connection);
    // Several statements read one snapshot of the file; only reads are made.
    SqliteSavepoint snapshot(connection, "record_conditions");
    QList<SqlValue> arguments { SqlValue::uuid(tableID) };
    QStringList clauses { QStringLiteral("r.table_id = ?"), QStringLiteral("r.deleted_at IS NULL") };
    bool passingHoldData = false;
    // The conditions that only a record's own passing cell meets are met by the records found
    // in their fields' indexes; the records that meet them all are then tested on the others.
    PassingRecords passing;
    bool anyPassing = false;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        passingHoldData = passingHoldData
            || RecordFilterClause::impliesData(rules.at(i), *ruleFields.at(i), TextEquality::wholeText);
        const auto read = [&](const std::function<void(QByteArrayView)>& each) {
            return RecordFilterClause::readPassingCellRecordIDs(
                rules.at(i), *ruleFields.at(i), TextEquality::wholeText, connection, each);
        };
        bool applies = false;
        if (!anyPassing) {
            applies = read([&](QByteArrayView id) { passing.addFirst(id); });
            if (applies)
                passing.seal();
        } else {
            applies = passing.keepOnly(read);
        }
        if (applies) {
            anyPassing = true;
            if (passing.isEmpty()) {
                snapshot.release();
                return {};
            }
            continue;
        }
        clauses.append(RecordFilterClause::clause(rules.at(i), *ruleFields.at(i), arguments, TextEquality::wholeText));
    }
    // A record without data never matches; a condition that only a non-empty text passes
    // already says so, and the test of every record's cells is left out.
    if (!passingHoldData)
        clauses.append(RecordFilterClause::recordHasDataCondition());
    const QString sql = matchingRecordsStatement(anyPassing ? &passing : nullptr, clauses, arguments);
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
