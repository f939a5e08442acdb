/*
 * Gives a filter operation's stored name, its title and whether it needs a value, all from one
 * constant table. Calls that start from an operation index the table by enum value, while decoding
 * a stored name searches it row by row. The list of operations is built from the same table.
 */
#include "Model/ViewFilterOperation.h"

namespace zavovoz {

namespace {

struct OperationRow {
    ViewFilterOperation operation;
    const char16_t* raw;
    const char16_t* title;
    bool requiresValue;
};

// Rows must stay in the enum's order, one per case: isEmpty has value 4 and reads row 4, so two
// swapped rows would exchange names and titles without a compile error. Saved rules hold the raw
// name, so changing one makes rules saved under it fail to decode.
constexpr OperationRow kOperationRows[] = {
    { ViewFilterOperation::equals, u"equals", u"equals", true },
    { ViewFilterOperation::notEquals, u"notEquals", u"does not equal", true },
    { ViewFilterOperation::contains, u"contains", u"contains", true },
    { ViewFilterOperation::notContains, u"notContains", u"does not contain", true },
    { ViewFilterOperation::isEmpty, u"isEmpty", u"is empty", false },
    { ViewFilterOperation::isNotEmpty, u"isNotEmpty", u"is not empty", false },
    { ViewFilterOperation::greaterThan, u"greaterThan", u"is greater than", true },
    { ViewFilterOperation::lessThan, u"lessThan", u"is less than", true },
    { ViewFilterOperation::greaterThanOrEqual, u"greaterThanOrEqual", u"is at least", true },
    { ViewFilterOperation::lessThanOrEqual, u"lessThanOrEqual", u"is at most", true },
};

const OperationRow& rowOf(ViewFilterOperation operation) { return kOperationRows[static_cast<int>(operation)]; }

} // namespace

QString rawValue(ViewFilterOperation operation) { return QString::fromUtf16(rowOf(operation).raw); }

std::optional<ViewFilterOperation> viewFilterOperationFromRawValue(QStringView raw)
{
    for (const OperationRow& row : kOperationRows) {
        if (raw == QStringView(row.raw))
            return row.operation;
    }
    return std::nullopt;
}

QString title(ViewFilterOperation operation) { return QString::fromUtf16(rowOf(operation).title); }

bool requiresValue(ViewFilterOperation operation) { return rowOf(operation).requiresValue; }

const QList<ViewFilterOperation>& allViewFilterOperations()
{
    // Filled on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<ViewFilterOperation> all = [] {
        QList<ViewFilterOperation> list;
        for (const OperationRow& row : kOperationRows)
            list.append(row.operation);
        return list;
    }();
    return all;
}

} // namespace zavovoz
