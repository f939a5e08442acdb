/*
 * Builds one filter condition on a column, tells whether it is complete enough to take effect, and
 * converts it to and from JSON. The operation is stored as its raw name, and decoding turns that
 * name back into the operation or fails.
 */
#include "Model/ViewFilterRule.h"

#include "Model/WorkbookJsonFields.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

ViewFilterRule::ViewFilterRule(const QUuid& id, qint64 column, ViewFilterOperation operation, QString value)
    : id(id)
    , column(std::max<qint64>(column, 1))
    , operation(operation)
    , value(std::move(value))
{
}

bool ViewFilterRule::isActive() const
{
    // A "contains" rule whose value is only spaces is inactive, while an "isEmpty" rule is active
    // whatever its value holds.
    if (!requiresValue(operation))
        return true;
    return !TextServices::isBlank(value);
}

QJsonObject ViewFilterRule::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), WorkbookJsonFields::fromUuid(id));
    json.insert(QStringLiteral("column"), column);
    json.insert(QStringLiteral("operation"), rawValue(operation));
    // Written even for operations that take no value, because fromJson() requires all four keys.
    json.insert(QStringLiteral("value"), value);
    return json;
}

ViewFilterRule ViewFilterRule::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("filter rule"));
    ViewFilterRule rule;
    rule.id = F::toUuid(F::required(object, "id"), QStringLiteral("id"));
    rule.column = F::toInteger(F::required(object, "column"), QStringLiteral("column"));
    const QString raw = F::toString(F::required(object, "operation"), QStringLiteral("operation"));
    const auto operation = viewFilterOperationFromRawValue(raw);
    // This relies on fail() not returning, since the operation is dereferenced right after it.
    if (!operation)
        F::fail(QStringLiteral("operation: \"%1\" is not a filter operation").arg(raw));
    rule.operation = *operation;
    rule.value = F::toString(F::required(object, "value"), QStringLiteral("value"));
    return rule;
}

} // namespace zavovoz
