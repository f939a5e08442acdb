/*
 * Converts one sort rule to and from a JSON object holding an id, a column and a direction name.
 * Reading throws at the first bad member, so no half-filled rule is returned.
 */
#include "Model/ViewSortRule.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

QJsonObject ViewSortRule::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), WorkbookJsonFields::fromUuid(id));
    json.insert(QStringLiteral("column"), column);
    json.insert(QStringLiteral("direction"), rawValue(direction));
    return json;
}

ViewSortRule ViewSortRule::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("sort rule"));
    ViewSortRule rule;
    rule.id = F::toUuid(F::required(object, "id"), QStringLiteral("id"));
    rule.column = F::toInteger(F::required(object, "column"), QStringLiteral("column"));
    const QString raw = F::toString(F::required(object, "direction"), QStringLiteral("direction"));
    const auto direction = viewSortDirectionFromRawValue(raw);
    // The lookup is case-sensitive, so "Ascending" ends here. fail throws, so the dereference
    // below only meets a found direction.
    if (!direction)
        F::fail(QStringLiteral("direction: \"%1\" is not a sort direction").arg(raw));
    rule.direction = *direction;
    return rule;
}

} // namespace zavovoz
