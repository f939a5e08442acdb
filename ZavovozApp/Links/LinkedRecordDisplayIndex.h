#pragma once
// The tables of a project with their field and record indexes, and the five answers that the
// workbook-backed display sources share (everything but the link targets). Built in one pass
// over all field and record ids; every answer is a constant number of hash look-ups.
// An immutable value on implicitly shared containers; copy freely, any thread.

#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace zavovoz {

class LinkedRecordDisplayIndex {
public:
    struct FieldLocation {
        qsizetype sheetIndex = 0; // index of the field's table in sheets()
        qint64 column = 1; // 1-based column
    };
    struct RecordLocation {
        qsizetype sheetIndex = 0; // index of the record's table in sheets()
        qsizetype rowOffset = 0; // 0-based position in that table's recordIDs
    };

    LinkedRecordDisplayIndex() = default;
    // Tables in workbook order; an id that occurs twice keeps its later entry.
    explicit LinkedRecordDisplayIndex(QList<SpreadsheetSheet> sheets);

    const QList<SpreadsheetSheet>& sheets() const { return m_sheets; }
    const QHash<QUuid, FieldLocation>& fieldLocations() const { return m_fieldLocations; }
    std::optional<FieldLocation> fieldLocation(const QUuid& fieldID) const;
    std::optional<qsizetype> recordSheetIndex(const QUuid& recordID) const;
    std::optional<qsizetype> recordRowOffset(const QUuid& recordID) const;

    // Nil when no table holds the field; a column without a type entry counts as text.
    std::optional<SheetColumnType> columnType(const QUuid& fieldID) const;
    // Nil when no table holds the field or its options have no link (lookup) part.
    std::optional<LinkedRecordFieldOptions> linkedRecordOptions(const QUuid& fieldID) const;
    std::optional<LookupFieldOptions> lookupOptions(const QUuid& fieldID) const;
    // The first field of the record's table; nil when no table holds it or it has no fields.
    std::optional<QUuid> primaryFieldID(const QUuid& recordID) const;
    // The shown text of the record's cell in the field; empty when either is unknown, they
    // lie in different tables, or there is no cell.
    QString displayValue(const QUuid& recordID, const QUuid& fieldID) const;

private:
    std::optional<FieldOptions> fieldOptions(const QUuid& fieldID) const;

    QList<SpreadsheetSheet> m_sheets;
    QHash<QUuid, FieldLocation> m_fieldLocations;
    QHash<QUuid, RecordLocation> m_recordLocations;
};

} // namespace zavovoz
