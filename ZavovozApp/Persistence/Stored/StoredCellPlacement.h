#pragma once
// Where the cells rows of one stored table go in the table built from it: the column of each
// live field (position + 1), the row of each live record (index + 2), and the cell a row
// becomes there. Rows of other records or fields have no place. Built once per table from
// fields and records in table order; a value, used on the loading thread.

#include "Model/Cell.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Stored/StoredCell.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Stored/StoredRecord.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>
#include <vector>

namespace zavovoz {

class StoredCellPlacement {
public:
    StoredCellPlacement(const QList<StoredField>& fields, const QList<StoredRecord>& records);

    std::optional<qint64> rowOf(const QUuid& recordID) const;
    std::optional<qint64> columnOf(const QUuid& fieldID) const;
    // Whether the cell of that column reads the stored typed value (select and file fields).
    bool readsTypedValue(qint64 column) const;
    // The cell a stored row gives in a column of this table: select labels, attachments and
    // the AI result decoded, the type inferred from the shown raw text.
    Cell cellOf(StoredCell&& stored, qint64 column) const;
    // As cellOf, with the raw text read apart from the stored row (whose own is not looked at);
    // only for a column that reads no typed value.
    Cell cellOf(StoredCell&& stored, CellText rawText, qint64 column) const;
    // Puts the cell at its place, replacing any there; nothing without a place.
    void place(const StoredCell& stored, SpreadsheetSheet::CellMap& cells) const;

private:
    struct Column {
        SheetColumnType type = SheetColumnType::text;
        QHash<QUuid, QString> selectLabels;
    };
    std::vector<Column> m_columns; // by column - 1
    QHash<QUuid, qint64> m_columnByField;
    QHash<QUuid, qint64> m_rowByRecord;
};

} // namespace zavovoz
