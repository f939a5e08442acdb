#pragma once
// One filter rule of a view: a column, a comparison and its operand as typed.
// A value record; copy freely, any thread.

#include "Model/ViewFilterOperation.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct ViewFilterRule {
    QUuid id;
    qint64 column = 1; // 1-based column number
    ViewFilterOperation operation = ViewFilterOperation::equals;
    QString value;

    ViewFilterRule() = default;
    // A column below 1 becomes 1.
    ViewFilterRule(const QUuid& id, qint64 column, ViewFilterOperation operation, QString value);

    // isEmpty and isNotEmpty always take effect; other operations only with a non-blank value.
    bool isActive() const;

    bool operator==(const ViewFilterRule&) const = default;

    QJsonObject toJson() const;
    // Strict: all four keys required; the column is taken as stored.
    static ViewFilterRule fromJson(const QJsonValue& json);
};

} // namespace zavovoz
