#include "Persistence/Window/RecordWindowQuery.h"

#include "Persistence/Stored/TypedCellColumns.h"
#include "Persistence/Window/RecordFilterClause.h"

#include <QStringList>

namespace zavovoz {

RecordWindowQuery RecordWindowQuery::make(const QUuid& tableID, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn)
{
    RecordWindowQuery query;
    query.arguments.append(SqlValue::uuid(tableID));
    QStringList conditions { QStringLiteral("r.table_id = ?"), QStringLiteral("r.deleted_at IS NULL") };
    // A filtered view shows only records that hold data, as the in-memory rows do.
    if (!filters.isEmpty())
        conditions.append(RecordFilterClause::recordHasDataCondition());
    for (const ViewFilterRule& rule : filters) {
        const auto field = fieldsByColumn.constFind(rule.column);
        conditions.append(field == fieldsByColumn.constEnd()
                ? RecordFilterClause::clauseWithoutField(rule)
                : RecordFilterClause::clause(rule, *field, query.arguments, TextEquality::substring));
    }

    QStringList joins;
    QStringList orderTerms;
    if (!sorts.isEmpty())
        orderTerms.append(QStringLiteral("CASE WHEN ") + RecordFilterClause::recordHasDataCondition()
            + QStringLiteral(" THEN 0 ELSE 1 END ASC"));
    for (qsizetype i = 0; i < sorts.size(); ++i) {
        const ViewSortRule& rule = sorts[i];
        const auto field = fieldsByColumn.constFind(rule.column);
        if (field == fieldsByColumn.constEnd())
            continue;
        std::optional<QString> text;
        if (TypedCellColumns::storesNoCellRows(field->type)) {
            text = RecordFilterClause::comparisonTextExpression(*field, RecordFilterClause::fieldIDLiteral(*field));
        } else {
            const QString alias = QStringLiteral("sort_cell_") + QString::number(i);
            joins.append(QStringLiteral("LEFT JOIN cells ") + alias + QStringLiteral("\n  ON ") + alias
                + QStringLiteral(".record_id = r.id\n  AND ") + alias + QStringLiteral(".field_id = ")
                + RecordFilterClause::fieldIDLiteral(*field) + QStringLiteral("\n  AND ") + alias
                + QStringLiteral(".deleted_at IS NULL"));
            text = alias + QStringLiteral(".typed_text");
        }
        // A button's text is the same on every record: it orders nothing.
        if (!text)
            continue;
        // The type and direction are the program's own numbers.
        orderTerms.append(QStringLiteral("zavovoz_view_sort_key(") + QString::number(int(field->type))
            + QStringLiteral(", ") + QString::number(rule.direction == ViewSortDirection::descending ? 1 : 0)
            + QStringLiteral(", ") + *text + QStringLiteral(") ASC"));
    }
    orderTerms.append(QStringLiteral("r.order_index ASC"));
    orderTerms.append(QStringLiteral("r.id ASC"));

    const QString where = conditions.join(QStringLiteral("\n  AND "));
    query.countStatement = QStringLiteral("SELECT COUNT(*)\nFROM records r\nWHERE ") + where;
    QString page = QStringLiteral("SELECT r.id, r.order_index, r.created_at, r.updated_at\nFROM records r\n");
    if (!joins.isEmpty())
        page += joins.join(QLatin1Char('\n')) + QLatin1Char('\n');
    page += QStringLiteral("WHERE ") + where + QStringLiteral("\nORDER BY ") + orderTerms.join(QStringLiteral(", "))
        + QStringLiteral("\nLIMIT ? OFFSET ?");
    query.pageStatement = page;
    return query;
}

} // namespace zavovoz
