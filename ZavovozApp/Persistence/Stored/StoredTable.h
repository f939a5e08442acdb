#pragma once
// One app_tables row with its live fields, records (each with its cells) and views, in
// stored order. A value on implicitly shared lists; copy freely, any thread.

#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Stored/StoredRecord.h"
#include "Persistence/Stored/StoredTableView.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredTable {
    QUuid id;
    QString name;
    double orderIndex = 0;
    std::optional<QUuid> activeViewID; // absent when NULL or not UUID text
    QList<StoredField> fields;
    QList<StoredRecord> records;
    QList<StoredTableView> views;

    bool operator==(const StoredTable&) const = default;

    // Columns id, name, order_index, active_view_id; empty lists.
    static StoredTable fromRow(const SqliteRow& row);
};

} // namespace zavovoz
