#pragma once
// A one-table workbook built from delimited rows as they are read, the first row the header:
// each row's texts become cells at once, and the column types are inferred from samples kept
// on the way, so that the rows themselves are never held. One object per table; any thread.

#include "Model/CellText.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace zavovoz {

class DelimitedTableBuilder {
public:
    // The first non-empty texts of each column below the header, trimmed, and the type they
    // all read as.
    class ColumnSamples {
    public:
        void add(const QStringList& record);
        void add(const QList<CellText>& record);
        // Column types (1-based); absent means text.
        QMap<qint64, SheetColumnType> types() const;

    private:
        template <typename Record> void addRecord(const Record& record);

        QList<QStringList> m_columns;
    };

    // Throws SpreadsheetFileError cellTooLong for a text past the import's longest.
    void addRow(const QStringList& row);
    void addRow(const QList<CellText>& row);
    qint64 rowCount() const { return m_rows; }
    // Throws SpreadsheetFileError tableTooLarge for a table past ImportSizeLimits.
    Workbook finish(const QString& workbookName);

private:
    template <typename Row> void addFields(const Row& row);

    SpreadsheetSheet::CellMap m_cells;
    ColumnSamples m_samples;
    qint64 m_rows = 0;
    qsizetype m_longest = 0;
};

} // namespace zavovoz
