#pragma once
// The JSON root that wraps a workbook. A value record; copy freely, any thread.

#include "Model/Workbook.h"

#include <QJsonObject>
#include <QJsonValue>

namespace zavovoz {

struct SpreadsheetDocument {
    Workbook workbook;

    bool operator==(const SpreadsheetDocument&) const = default;

    QJsonObject toJson() const;
    // "workbook" is required.
    static SpreadsheetDocument fromJson(const QJsonValue& json);
};

} // namespace zavovoz
