/*
 * Derives each cell from its record and field numbers alone, so equal record counts give equal
 * cells. cellText feeds rows, and both csv and workbook start from rows, so the two forms hold the
 * same table.
 */
#include "BenchSupport/BenchTable.h"

#include "ImportExport/DelimitedTextWriter.h"

namespace zavovoz {

QString BenchTable::fieldName(int field) { return QStringLiteral("Field %1").arg(field); }

// With 1000 records, record 1 of field 2 gives 7921 % 1000, "Item 921 of field 2"; field 6 gives
// 104729 + 186, "104915.5". The count must not be zero; rows(0) stops at the header and makes no
// call here.
QString BenchTable::cellText(qint64 record, int field, qint64 records)
{
    // Multiplying by primes scatters the values over the records without repeating them.
    if (isTextField(field))
        return QStringLiteral("Item %1 of field %2").arg((record * 7919 + field) % records).arg(field);
    return QString::number(double((record * 104729 + field * 31) % 1000003) + 0.5, 'f', 1);
}

DelimitedRows BenchTable::rows(qint64 records)
{
    DelimitedRows rows;
    rows.reserve(records + 1);
    QStringList header;
    for (int field = 1; field <= fieldCount; ++field)
        header.append(fieldName(field));
    rows.append(header);
    for (qint64 record = 0; record < records; ++record) {
        QStringList row;
        row.reserve(fieldCount);
        for (int field = 1; field <= fieldCount; ++field)
            row.append(cellText(record, field, records));
        rows.append(row);
    }
    return rows;
}

QByteArray BenchTable::csv(qint64 records) { return DelimitedTextWriter::csvText(rows(records), u',').toUtf8(); }

Workbook BenchTable::workbook(qint64 records)
{
    Workbook workbook = DelimitedTextParser::makeTable(rows(records), QStringLiteral("Bench"));
    // Fixed identifiers, so that the raw baseline and the repository write the same rows.
    for (SpreadsheetSheet& sheet : workbook.mutableSheets())
        sheet.normalizeViews();
    return workbook;
}

} // namespace zavovoz
