#include "Persistence/Window/RecordWindowQuery.h"

#include "Persistence/Window/RecordFilterClause.h"

#include <QStringList>

namespace zavovoz {

namespace {

// The conditions a live record of the table meets to pass `filters`; their values go to `arguments`.
QStringList filterConditions(
    const QList<ViewFilterRule>& filters, const QMap<qint64, StoredField>& fieldsByColumn, QList<SqlValue>& arguments)
{
    QStringList conditions { QStringLiteral("r.table_id = ?"), QStringLiteral("r.deleted_at IS NULL") };
    bool passingHoldData = false;
    for (const ViewFilterRule& rule : filters) {
        const auto field = fieldsByColumn.constFind(rule.column);
        if (field == fieldsByColumn.constEnd()) {
            conditions.append(RecordFilterClause::clauseWithoutField(rule));
            continue;
        }
        conditions.append(RecordFilterClause::clause(rule, *field, arguments, TextEquality::substring));
        passingHoldData = passingHoldData || RecordFilterClause::impliesData(rule, *field, TextEquality::substring);
    }
    // A filtered view shows only records that hold data, as the in-memory rows do.
    if (!filters.isEmpty() && !passingHoldData)
        conditions.append(RecordFilterClause::recordHasDataCondition());
    return conditions;
}

} // namespace

RecordWindowQuery RecordWindowQuery::make(const QUuid& tableID, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn)
{
    RecordWindowQuery query;
    query.arguments.append(SqlValue::uuid(tableID));
    const QStringList conditions = filterConditions(filters, fieldsByColumn, query.arguments);

    QStringList tables;
    QStringList orderTerms;
    // Under sorts, records with data go first; every record a filter passed holds data.
    if (!sorts.isEmpty() && filters.isEmpty())
        orderTerms.append(QStringLiteral("CASE WHEN ") + RecordFilterClause::recordHasDataCondition()
            + QStringLiteral(" THEN 0 ELSE 1 END ASC"));
    for (qsizetype i = 0; i < sorts.size(); ++i) {
        const ViewSortRule& rule = sorts[i];
        const auto field = fieldsByColumn.constFind(rule.column);
        if (field == fieldsByColumn.constEnd())
            continue;
        // The type and direction are the program's own numbers.
        const QString keyOf = QStringLiteral("zavovoz_view_sort_key(") + QString::number(int(field->type))
            + QStringLiteral(", ") + QString::number(rule.direction == ViewSortDirection::descending ? 1 : 0)
            + QStringLiteral(", ");
        if (const std::optional<QString> column = RecordFilterClause::recordTimeColumn(*field)) {
            orderTerms.append(keyOf + *column + QStringLiteral(") ASC"));
            continue;
        }
        const std::optional<QString> rows
            = RecordFilterClause::comparisonTextRows(*field, RecordFilterClause::fieldIDLiteral(*field));
        // A button's text is the same on every record: it orders nothing.
        if (!rows)
            continue;
        // Each key is computed once per text row into a table that SQLite indexes by record
        // for the page's lookups.
        const QString alias = QStringLiteral("sort_") + QString::number(i);
        tables.append(alias + QStringLiteral(" AS MATERIALIZED (SELECT record_id, ") + keyOf
            + QStringLiteral("text) AS sort_key FROM (") + *rows + QStringLiteral("))"));
        // A record without a text row sorts as the empty text: after every other.
        orderTerms.append(QStringLiteral("COALESCE((SELECT sort_key FROM ") + alias + QStringLiteral(" WHERE ") + alias
            + QStringLiteral(".record_id = r.id), X'FF') ASC"));
    }
    orderTerms.append(QStringLiteral("r.order_index ASC"));
    orderTerms.append(QStringLiteral("r.id ASC"));

    const QString where = conditions.join(QStringLiteral("\n  AND "));
    query.countStatement = QStringLiteral("SELECT COUNT(*)\nFROM records r\nWHERE ") + where;
    const QString records = QStringLiteral("SELECT r.id, r.order_index, r.created_at, r.updated_at\nFROM records r\n");
    query.recordsStatement = records + QStringLiteral("WHERE ") + where;
    QString page;
    if (!tables.isEmpty())
        page += QStringLiteral("WITH ") + tables.join(QStringLiteral(",\n  ")) + QLatin1Char('\n');
    page += records;
    page += QStringLiteral("WHERE ") + where + QStringLiteral("\nORDER BY ") + orderTerms.join(QStringLiteral(", "))
        + QStringLiteral("\nLIMIT ? OFFSET ?");
    query.pageStatement = page;
    return query;
}

} // namespace zavovoz
