#pragma once
// One records row, with the record's live cells by field once the loader has filled them.
// A value on an implicitly shared map; copy freely, any thread.

#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Stored/StoredCell.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

namespace zavovoz {

struct StoredRecord {
    QUuid id;
    QUuid tableID;
    double orderIndex = 0;
    QHash<QUuid, StoredCell> cellsByFieldID;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const StoredRecord&) const = default;

    // Columns id, table_id, order_index, created_at, updated_at; no cells.
    static StoredRecord fromRow(const SqliteRow& row);
};

} // namespace zavovoz
