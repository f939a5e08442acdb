#include "Persistence/Stored/StoredViewColumns.h"

#include "Persistence/Stored/StoredViewOptions.h"
#include "Persistence/Stored/StoredViewRules.h"
#include "Persistence/Stored/TypedCellColumns.h"

#include <functional>
#include <optional>

namespace zavovoz {

namespace {

std::optional<QUuid> fieldOfColumn(const QList<QUuid>& fieldIDs, qint64 column)
{
    if (column < 1 || column > fieldIDs.size())
        return std::nullopt;
    return fieldIDs.at(column - 1);
}

SqlValue encoded(const std::function<QString()>& encode)
{
    try {
        return SqlValue(encode());
    } catch (const std::exception&) {
        return SqlValue::null();
    }
}

} // namespace

StoredViewColumns StoredViewColumns::fromView(const SheetView& view, const QList<QUuid>& fieldIDs)
{
    QList<StoredFilter> filters;
    for (const ViewFilterRule& rule : view.filters) {
        if (const auto field = fieldOfColumn(fieldIDs, rule.column))
            filters.append({ rule.id, *field, rule.operation, rule.value });
    }
    QList<StoredSort> sorts;
    for (const ViewSortRule& rule : view.sorts) {
        if (const auto field = fieldOfColumn(fieldIDs, rule.column))
            sorts.append({ rule.id, *field, rule.direction });
    }
    QList<QUuid> hidden;
    for (qint64 column : view.hiddenColumns) {
        if (const auto field = fieldOfColumn(fieldIDs, column))
            hidden.append(*field);
    }
    QList<QUuid> order;
    for (qint64 column : view.columnOrder) {
        if (const auto field = fieldOfColumn(fieldIDs, column))
            order.append(*field);
    }
    QList<StoredFieldWidth> widths;
    for (auto width = view.columnWidths.cbegin(); width != view.columnWidths.cend(); ++width) {
        if (const auto field = fieldOfColumn(fieldIDs, width.key()))
            widths.append({ *field, width.value() });
    }
    const StoredViewOptions options { view.kanban, view.gallery, view.calendar };
    return { encoded([&] { return StoredViewRules::encodeFilters(filters); }),
        encoded([&] { return StoredViewRules::encodeSorts(sorts); }),
        encoded([&] { return StoredViewRules::encodeFieldIDs(hidden); }),
        encoded([&] { return StoredViewRules::encodeFieldIDs(order); }),
        encoded([&] { return StoredViewRules::encodeFieldWidths(widths); }),
        encoded([&] { return TypedCellColumns::encodeJSONText(options.toJson()); }) };
}

} // namespace zavovoz
