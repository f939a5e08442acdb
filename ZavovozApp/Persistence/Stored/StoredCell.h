#pragma once
// One cells row. errorValue and version are carried along unread by the loaders.
// A value; copy freely, any thread.

#include "Model/CellText.h"
#include "Persistence/Sqlite/SqliteRow.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredCell {
    QUuid id;
    QUuid tableID;
    QUuid recordID;
    QUuid fieldID;
    CellText rawValue; // NULL reads as the empty text; a short ASCII text straight from its bytes
    std::optional<QString> typedValueJSON; // SelectCellValue or FileCellValue JSON
    std::optional<QString> computedValue;
    std::optional<QString> aiResultJSON; // AICellResult JSON
    std::optional<QString> errorValue;
    qint64 version = 1;

    bool operator==(const StoredCell&) const = default;

    // Columns id, table_id, record_id, field_id, raw_value, typed_value_json,
    // computed_value, ai_result_json, error_value, version.
    static StoredCell fromRow(const SqliteRow& row);
};

} // namespace zavovoz
