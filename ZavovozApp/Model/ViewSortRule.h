#pragma once
// One sort rule of a view: a column and a direction. A value record; copy freely, any thread.

#include "Model/ViewSortDirection.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

namespace zavovoz {

struct ViewSortRule {
    QUuid id;
    qint64 column = 1; // 1-based column number
    ViewSortDirection direction = ViewSortDirection::ascending;

    bool operator==(const ViewSortRule&) const = default;

    QJsonObject toJson() const;
    // Strict: all three keys required.
    static ViewSortRule fromJson(const QJsonValue& json);
};

} // namespace zavovoz
