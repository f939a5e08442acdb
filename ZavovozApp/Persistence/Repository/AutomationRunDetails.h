#pragma once
// What one step of a run did to one cell, as its run-history row shows it: the trigger
// record's position, the table, record and field aimed at, the rendered value, and the cell's
// raw and computed values before and after the step. Every field may be absent. A value; any
// thread.

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationRunDetails {
    std::optional<qint64> rowOffset; // the trigger record's position among its table's records
    std::optional<QUuid> targetTableID;
    std::optional<QUuid> targetRecordID; // the record aimed at or created
    std::optional<QUuid> targetFieldID;
    std::optional<QString> renderedValue;
    std::optional<QString> oldRawValue;
    std::optional<QString> oldComputedValue;
    std::optional<QString> newRawValue;
    std::optional<QString> newComputedValue;

    friend bool operator==(const AutomationRunDetails&, const AutomationRunDetails&) = default;
};

} // namespace zavovoz
