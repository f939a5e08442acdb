#pragma once
// One record condition of an automation trigger: a field, a comparison shared with view
// filters, and an operand. A trigger's conditions are combined with AND. A value; any thread.

#include "Model/ViewFilterOperation.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationConditionRule {
    QUuid id;
    std::optional<QUuid> fieldID; // absent while no field is chosen
    ViewFilterOperation operation = ViewFilterOperation::equals;
    QString value; // ignored by isEmpty and isNotEmpty

    QJsonObject toJson() const;
    // "id", "operation" and "value" are required; "fieldID" is optional.
    static AutomationConditionRule fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationConditionRule&, const AutomationConditionRule&) = default;
};

} // namespace zavovoz
