#pragma once
// The comparison of a view filter rule. Stored by raw name (the case name). Pure, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class ViewFilterOperation {
    equals,
    notEquals,
    contains,
    notContains,
    isEmpty,
    isNotEmpty,
    greaterThan,
    lessThan,
    greaterThanOrEqual,
    lessThanOrEqual,
};

// The case name, e.g. "notContains".
QString rawValue(ViewFilterOperation operation);
// Exact, case-sensitive lookup of a raw name; none for any other text.
std::optional<ViewFilterOperation> viewFilterOperationFromRawValue(QStringView raw);
// "equals", "does not equal", ... "is at most".
QString title(ViewFilterOperation operation);
// False only for isEmpty and isNotEmpty.
bool requiresValue(ViewFilterOperation operation);
// Every case, in declaration order.
const QList<ViewFilterOperation>& allViewFilterOperations();

} // namespace zavovoz
