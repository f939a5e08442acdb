#pragma once
// Small tables for the change-operation suites: fixed identifiers in a known text order, set
// straight through the table's setters so a table may hold just a few records.

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace zavovoz::testing {

inline QUuid fixedID(int group, int index)
{
    return QUuid(QStringLiteral("%1-0000-4000-8000-%2")
                     .arg(group, 8, 16, QLatin1Char('0'))
                     .arg(index, 12, 16, QLatin1Char('0'))
                     .toUpper());
}

inline SheetView fixedView(int index, const QString& name)
{
    SheetView view = SheetView::makeDefault();
    view.id = fixedID(0x77, index);
    view.name = name;
    view.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    view.updatedAt = view.createdAt;
    return view;
}

// `records` records and `fields` fields; field ids from group 0xF0 + tableIndex, records
// from 0xE0 + tableIndex; one view.
inline SpreadsheetSheet smallTable(int tableIndex, qint64 records, qint64 fields, bool headerRow)
{
    SpreadsheetSheet table;
    table.setId(fixedID(0xA0 + tableIndex, 1));
    QList<QUuid> fieldIDs;
    for (qint64 f = 0; f < fields; ++f)
        fieldIDs.append(fixedID(0xF0 + tableIndex, int(f + 1)));
    QList<QUuid> recordIDs;
    for (qint64 r = 0; r < records; ++r)
        recordIDs.append(fixedID(0xE0 + tableIndex, int(r + 1)));
    table.setFieldIDs(fieldIDs);
    table.setRecordIDs(recordIDs);
    table.setUsesHeaderRow(headerRow);
    table.setRowCountHint(records + (headerRow ? 1 : 0));
    table.setColumnCountHint(fields);
    table.setCells({});
    table.setColumnTypes({});
    table.setColumnWidths({});
    table.setFieldOptions({});
    const SheetView view = fixedView(tableIndex * 16 + 1, QStringLiteral("All"));
    table.setViews({ view });
    table.setActiveViewID(view.id);
    return table;
}

inline Workbook workbookOf(QList<SpreadsheetSheet> tables)
{
    Workbook workbook;
    workbook.setSheets(std::move(tables));
    return workbook;
}

} // namespace zavovoz::testing
