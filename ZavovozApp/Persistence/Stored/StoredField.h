#pragma once
// One fields row. A value; copy freely, any thread.

#include "Model/SheetColumnType.h"
#include "Persistence/Sqlite/SqliteRow.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredField {
    QUuid id;
    QUuid tableID;
    QString name;
    SheetColumnType type = SheetColumnType::text; // "rollup" and unknown names read as text
    double orderIndex = 0;
    std::optional<double> width;
    std::optional<QString> optionsJSON; // the field's FieldOptions as JSON text

    bool operator==(const StoredField&) const = default;

    // Columns id, table_id, name, field_type, order_index, width, options_json. Throws
    // projectNotFound for an id that is not UUID text, the driver's type error for a name or
    // type that is not text.
    static StoredField fromRow(const SqliteRow& row);
};

} // namespace zavovoz
