#include "ImportExport/WorksheetTableBuilder.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/ImportedFormulas.h"
#include "Model/SheetView.h"
#include "Support/TextServices.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <utility>
#include <vector>

namespace zavovoz {

namespace {

bool isEmptyCell(const Cell& cell)
{
    return TextServices::isBlank(cell.rawValue) && (!cell.computedValue() || cell.computedValue()->isEmpty())
        && !cell.aiResult();
}

SpreadsheetSheet makeSheet(const QString& name, SheetCells cells, qint64 rows, qint64 columns,
    QMap<qint64, SheetColumnType> types, bool usesHeaderRow)
{
    const SheetView view = SheetView::makeDefault();
    SpreadsheetSheet sheet(QUuid::createUuid(), name, std::move(cells), rows, columns, {}, std::move(types), {}, {}, {},
        usesHeaderRow, { view }, view.id);
    sheet.ensureStableIdentifiers();
    sheet.normalizeViews();
    return sheet;
}

} // namespace

QMap<qint64, QList<qint64>> WorksheetTableBuilder::occupiedColumnsByRow(const SheetCells& cells)
{
    // One sort of the addresses, then the map built in key order: a map lookup for each of a
    // million cells costs far more.
    std::vector<std::pair<qint64, qint64>> occupied;
    occupied.reserve(size_t(cells.size()));
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (!TextServices::isBlank(it.value().rawValue))
            occupied.emplace_back(it.key().row, it.key().column);
    }
    std::sort(occupied.begin(), occupied.end());
    occupied.erase(std::unique(occupied.begin(), occupied.end()), occupied.end());
    QMap<qint64, QList<qint64>> byRow;
    for (size_t i = 0; i < occupied.size();) {
        const qint64 row = occupied[i].first;
        QList<qint64> columns;
        for (; i < occupied.size() && occupied[i].first == row; ++i)
            columns.append(occupied[i].second);
        byRow.insert(byRow.cend(), row, std::move(columns));
    }
    return byRow;
}

std::optional<HeaderRowDetection> WorksheetTableBuilder::detectHeaderRow(const SheetCells& cells)
{
    const QMap<qint64, QList<qint64>> byRow = occupiedColumnsByRow(cells);
    int candidates = 0;
    for (auto row = byRow.cbegin(); row != byRow.cend() && candidates < candidateRowLimit; ++row, ++candidates) {
        const QList<qint64>& columns = row.value();
        const qsizetype k = columns.size();
        if (k < 2)
            continue;
        const qint64 first = columns.first();
        const qint64 last = columns.last();
        const double span = double(last) - double(first) + 1.0;
        if (double(k) / span < densityThreshold)
            continue;
        const qsizetype required = std::min<qsizetype>(k, confirmationCells);
        for (auto below = std::next(row); below != byRow.cend(); ++below) {
            const qsizetype inside = std::count_if(
                below.value().cbegin(), below.value().cend(), [&](qint64 c) { return c >= first && c <= last; });
            if (inside >= required)
                return HeaderRowDetection { row.key(), first, last };
        }
    }
    return std::nullopt;
}

QList<qint64> WorksheetTableBuilder::dataRows(qint64 headerRow, const QList<qint64>& columns, const SheetCells& cells)
{
    // Columns are few and rows many: a sorted list of rows beats a set of them.
    if (columns.isEmpty())
        return {};
    const auto [lowest, highest] = std::minmax_element(columns.cbegin(), columns.cend());
    const QSet<qint64> wanted(columns.cbegin(), columns.cend());
    const bool contiguous = *highest - *lowest + 1 == qint64(wanted.size());
    std::vector<qint64> rows;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const CellAddress address = it.key();
        if (address.row <= headerRow || address.column < *lowest || address.column > *highest
            || (!contiguous && !wanted.contains(address.column)) || TextServices::isBlank(it.value().rawValue))
            continue;
        rows.push_back(address.row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return QList<qint64>(rows.cbegin(), rows.cend());
}

std::optional<SpreadsheetSheet> WorksheetTableBuilder::detectedTable(const QString& name, const SheetCells& cells)
{
    const auto header = detectHeaderRow(cells);
    if (!header)
        return std::nullopt;
    QList<qint64> blockColumns;
    for (qint64 column = header->firstColumn; column <= header->lastColumn; ++column)
        blockColumns.append(column);
    const QList<qint64> data = dataRows(header->headerRow, blockColumns, cells);
    if (data.isEmpty())
        return std::nullopt;
    // Refused before the packed copy is made.
    ImportSizeLimits::checkTable(data.size(), header->lastColumn - header->firstColumn + 1);
    QList<qint64> sourceRows { header->headerRow };
    sourceRows.append(data);

    // The block moves up and left and loses its empty rows; its formulas must keep
    // reading the cells they read.
    const qint64 columnOffset = 1 - header->firstColumn;

    // A block that already starts at row 1, column 1 with no gaps, and holds every
    // non-empty cell of the worksheet, is the table as it stands: no copy is made.
    const bool inPlace
        = header->headerRow == 1 && header->firstColumn == 1 && sourceRows.last() == qint64(sourceRows.size()) && [&] {
              for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
                  if (it.key().column > header->lastColumn || isEmptyCell(it.value()))
                      return false;
              }
              return true;
          }();

    SheetCells packed;
    if (inPlace)
        packed = cells;
    else
        packed.reserve(std::min<qsizetype>(cells.size(), sourceRows.size() * blockColumns.size()));
    // Inference samples at most its sample size of non-blank values per column; texts
    // stop once every column has that many.
    DelimitedRows texts;
    QList<qsizetype> sampled(blockColumns.size(), 0);
    qsizetype columnsFull = 0;
    for (qsizetype i = 0; i < sourceRows.size(); ++i) {
        const bool sampling = columnsFull < blockColumns.size();
        if (inPlace && !sampling)
            break;
        QStringList rowTexts;
        if (sampling)
            rowTexts.reserve(blockColumns.size());
        for (qsizetype j = 0; j < blockColumns.size(); ++j) {
            const auto found = cells.constFind(CellAddress(sourceRows[i], blockColumns[j]));
            if (found == cells.constEnd()) {
                if (sampling)
                    rowTexts.append(QString());
                continue;
            }
            if (sampling) {
                rowTexts.append(found->rawValue);
                if (i > 0 && !TextServices::isBlank(found->rawValue)
                    && ++sampled[j] == DelimitedTextParser::inferenceSampleSize)
                    ++columnsFull;
            }
            if (inPlace || isEmptyCell(*found))
                continue;
            Cell cell = *found;
            if (cell.rawValue.startsWith(u'='))
                cell.rawValue = ImportedFormulas::movedFormula(cell.rawValue, sourceRows, columnOffset);
            packed.insert(CellAddress(qint64(i) + 1, qint64(j) + 1), cell);
        }
        if (sampling)
            texts.append(rowTexts);
    }

    return makeSheet(name, std::move(packed), std::max(rowCountFloor, qint64(sourceRows.size()) + rowSlack),
        std::max<qint64>(1, blockColumns.size()), DelimitedTextParser::inferColumnTypes(texts), true);
}

SpreadsheetSheet WorksheetTableBuilder::plainTable(const QString& name, const SheetCells& cells)
{
    qint64 highestRow = 0;
    qint64 highestColumn = 0;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        highestRow = std::max(highestRow, it.key().row);
        highestColumn = std::max(highestColumn, it.key().column);
    }
    // A table sized after one far-off cell would hold a record for every row up to it.
    ImportSizeLimits::checkTable(highestRow, highestColumn);
    return makeSheet(
        name, cells, std::max(rowCountFloor, highestRow) + rowSlack, std::max<qint64>(1, highestColumn), {}, false);
}

} // namespace zavovoz
