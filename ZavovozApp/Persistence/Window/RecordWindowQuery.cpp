#include "Persistence/Window/RecordWindowQuery.h"

#include "Persistence/Window/RecordFilterClause.h"
#include "Support/UuidText.h"

#include <QStringList>

namespace zavovoz {

RecordWindowQuery RecordWindowQuery::make(const QUuid& tableID, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, const QMap<qint64, StoredField>& fieldsByColumn)
{
    RecordWindowQuery query;
    query.arguments.append(SqlValue::uuid(tableID));
    QStringList conditions { QStringLiteral("r.table_id = ?"), QStringLiteral("r.deleted_at IS NULL") };
    for (const ViewFilterRule& rule : filters) {
        const auto field = fieldsByColumn.constFind(rule.column);
        if (field == fieldsByColumn.constEnd())
            continue;
        if (auto condition = RecordFilterClause::clause(rule, *field, query.arguments, TextEquality::substring))
            conditions.append(*condition);
    }

    QStringList joins;
    QStringList orderTerms;
    for (qsizetype i = 0; i < sorts.size(); ++i) {
        const ViewSortRule& rule = sorts[i];
        const auto field = fieldsByColumn.constFind(rule.column);
        if (field == fieldsByColumn.constEnd())
            continue;
        const QString direction
            = rule.direction == ViewSortDirection::ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
        if (field->type == SheetColumnType::createdAt || field->type == SheetColumnType::updatedAt) {
            orderTerms.append((field->type == SheetColumnType::createdAt ? QStringLiteral("r.created_at")
                                                                         : QStringLiteral("r.updated_at"))
                + QLatin1Char(' ') + direction);
            continue;
        }
        const QString alias = QStringLiteral("sort_cell_") + QString::number(i);
        // The identifier is written from the parsed UUID in its canonical form, never from
        // stored text, so it cannot carry anything but hexadecimal digits and dashes.
        joins.append(QStringLiteral("LEFT JOIN cells ") + alias + QStringLiteral("\n  ON ") + alias
            + QStringLiteral(".record_id = r.id\n  AND ") + alias + QStringLiteral(".field_id = '")
            + UuidText::format(field->id) + QStringLiteral("'\n  AND ") + alias
            + QStringLiteral(".deleted_at IS NULL"));
        const QString expression = RecordFilterClause::typedCellExpression(alias, field->type);
        orderTerms.append(QStringLiteral("CASE WHEN ") + expression + QStringLiteral(" IS NULL OR ") + expression
            + QStringLiteral(" = '' THEN 1 ELSE 0 END ASC"));
        orderTerms.append(expression + QLatin1Char(' ') + direction);
    }
    orderTerms.append(QStringLiteral("r.order_index ASC"));
    orderTerms.append(QStringLiteral("r.id ASC"));

    const QString where = conditions.join(QStringLiteral(" AND "));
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
