#pragma once
// Reading the column forms of stored rows: field options, the text a stored cell shows (select
// labels, record times), and the one field lookup by id. Pure functions of their values,
// except loadStoredField, which reads the caller's connection on the caller's thread.

#include "Model/FieldOptions.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/StoredCell.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Stored/StoredRecord.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class StoredColumnForms {
public:
    // No text gives options with no member set; text that does not decode throws
    // ModelDecodingError.
    static FieldOptions decodeFieldOptions(const std::optional<QString>& optionsJSON);
    // The labels of a select cell's stored option ids joined with ", ", in stored order;
    // the raw value for other fields and whenever the labels cannot be had. Never throws.
    static QString selectText(const StoredCell& cell, const StoredField& field);
    // The labels of a select field's options by id, the first option winning a repeated id;
    // empty for other fields and for options that do not decode. Never throws.
    static QHash<QUuid, QString> selectLabels(const StoredField& field);
    // selectText with the field's selectLabels decoded once beforehand.
    static QString selectText(const StoredCell& cell, const QHash<QUuid, QString>& labels);
    // Record times as ISO 8601 text for the two time types; the select text for selects;
    // the computed value, else the raw value, for the others; empty without a cell.
    static QString storedCellDisplayText(const StoredRecord& record, const StoredField& field);
    // The live field with that id; none when there is none.
    static std::optional<StoredField> loadStoredField(const QUuid& id, SqliteConnection& connection);
};

} // namespace zavovoz
