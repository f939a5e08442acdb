#pragma once
// Record names of a table for matching typed or pasted names: the folded key of a name (trimmed,
// then case- and diacritic-insensitive, no locale) and the index from key to the first record
// of the table whose display text has it. Pure functions over values; any thread.

#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QUuid>

namespace zavovoz {

class RecordNameIndex {
public:
    RecordNameIndex() = delete;

    // Empty for a blank name, which matches nothing.
    static QString foldedName(QStringView name);
    // Key to record id for every record of the table with a non-blank text in the 1-based
    // display column (raised to at least 1), the first record in record order winning. Empty
    // without a table.
    static QHash<QString, QUuid> recordIDsByFoldedName(const SpreadsheetSheet* sheet, qint64 displayColumn);
    // The record text a name is matched against: computed value, else raw value, trimmed.
    static QString recordName(const SpreadsheetSheet& sheet, qint64 row, qint64 displayColumn);
};

} // namespace zavovoz
