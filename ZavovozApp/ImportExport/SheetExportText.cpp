#include "ImportExport/SheetExportText.h"

#include "Support/TextServices.h"

namespace zavovoz {

QPair<qint64, qint64> SheetExportText::extent(const SpreadsheetSheet& table)
{
    qint64 rows = 1;
    qint64 columns = 1;
    const SpreadsheetSheet::CellMap& cells = table.cells();
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        rows = std::max(rows, it.key().row);
        columns = std::max(columns, it.key().column);
    }
    return { rows, columns };
}

QString SheetExportText::buttonLabel(const SpreadsheetSheet& table, qint64 column)
{
    const auto options = table.fieldOptions().constFind(column);
    if (options != table.fieldOptions().constEnd() && options->button) {
        const QString label = TextServices::trimmed(options->button->label);
        if (!label.isEmpty())
            return label;
    }
    return defaultButtonLabel.toString();
}

QString SheetExportText::cellText(const SpreadsheetSheet& table, qint64 row, qint64 column)
{
    const bool dataRow = !table.usesHeaderRow() || row > 1;
    if (dataRow && table.columnType(column) == SheetColumnType::button)
        return buttonLabel(table, column);
    return table.rawValue(row, column);
}

DelimitedRows SheetExportText::rows(const SpreadsheetSheet& table)
{
    const auto [rowCount, columnCount] = extent(table);
    DelimitedRows grid;
    grid.reserve(rowCount);
    for (qint64 row = 1; row <= rowCount; ++row) {
        QStringList fields;
        fields.reserve(columnCount);
        for (qint64 column = 1; column <= columnCount; ++column)
            fields.append(cellText(table, row, column));
        grid.append(fields);
    }
    return grid;
}

} // namespace zavovoz
