#pragma once
// One record_links row: a link from (source record, source field) to a target record,
// seen from the target's side through the inverse field when there is one.
// A value; copy freely, any thread.

#include "Persistence/Sqlite/SqliteRow.h"

#include <QDateTime>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredRecordLink {
    QUuid id;
    QUuid sourceFieldID;
    QUuid sourceRecordID;
    QUuid targetRecordID;
    std::optional<QUuid> inverseFieldID; // absent when NULL or not UUID text
    double orderIndex = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const StoredRecordLink&) const = default;

    // Columns id, source_field_id, source_record_id, target_record_id, inverse_field_id,
    // order_index, created_at, updated_at.
    static StoredRecordLink fromRow(const SqliteRow& row);
};

} // namespace zavovoz
