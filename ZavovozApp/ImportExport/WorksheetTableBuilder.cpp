#include "ImportExport/WorksheetTableBuilder.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/ImportedFormulas.h"
#include "Model/SheetView.h"
#include "Support/TextServices.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace zavovoz {

namespace {

bool isEmptyCell(const Cell& cell)
{
    return cell.rawValue.isBlank() && (!cell.computedValue() || cell.computedValue()->isEmpty()) && !cell.aiResult();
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

namespace {

using Positions = std::vector<std::pair<qint64, qint64>>; // (row, column)

enum class Outcome { found, none, undecided };
// Whether the positions are every occupied one or only those of the grid's first rows.
enum class Coverage { firstRows, all };

// The header rule over sorted distinct positions. Undecided when the positions are only the
// first rows of the grid (more rows than there are candidates) and a dense candidate found
// no confirming row among them.
std::pair<Outcome, HeaderRowDetection> detectIn(const Positions& sorted, Coverage coverage)
{
    using Limits = WorksheetTableBuilder;
    const auto rowEnd = [&](size_t from) {
        size_t to = from;
        while (to < sorted.size() && sorted[to].first == sorted[from].first)
            ++to;
        return to;
    };
    int candidates = 0;
    for (size_t row = 0; row < sorted.size() && candidates < Limits::candidateRowLimit;
         row = rowEnd(row), ++candidates) {
        const size_t end = rowEnd(row);
        const qsizetype k = qsizetype(end - row);
        if (k < 2)
            continue;
        const qint64 first = sorted[row].second;
        const qint64 last = sorted[end - 1].second;
        const double span = double(last) - double(first) + 1.0;
        if (double(k) / span < Limits::densityThreshold)
            continue;
        const qsizetype required = std::min<qsizetype>(k, Limits::confirmationCells);
        for (size_t below = end; below < sorted.size();) {
            const size_t belowEnd = rowEnd(below);
            const qsizetype inside
                = std::count_if(sorted.begin() + qsizetype(below), sorted.begin() + qsizetype(belowEnd),
                    [&](const auto& p) { return p.second >= first && p.second <= last; });
            if (inside >= required)
                return { Outcome::found, HeaderRowDetection { sorted[row].first, first, last } };
            below = belowEnd;
        }
        if (coverage == Coverage::firstRows)
            return { Outcome::undecided, {} };
    }
    // Whether or not the positions are complete: a partial list holds at least every
    // candidate, and none of them was dense.
    return { Outcome::none, {} };
}

void sortDistinct(Positions& positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

// The rows that are kept as given, ascending and distinct.
QList<qint64> ascendingDistinct(std::vector<qint64> rows)
{
    if (rows.empty())
        return {};
    const auto [lowest, highest] = std::minmax_element(rows.cbegin(), rows.cend());
    const qint64 low = *lowest;
    const quint64 range = quint64(*highest - low) + 1;
    QList<qint64> ordered;
    // A table's rows are dense: marking them costs less than sorting a million of them.
    if (range <= quint64(rows.size()) * 4 + 4096) {
        std::vector<bool> seen(range);
        for (const qint64 row : rows)
            seen[size_t(row - low)] = true;
        for (size_t i = 0; i < range; ++i) {
            if (seen[i])
                ordered.append(low + qint64(i));
        }
        return ordered;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return QList<qint64>(rows.cbegin(), rows.cend());
}

} // namespace

std::optional<HeaderRowDetection> WorksheetTableBuilder::detectHeaderRow(const SheetCells& cells)
{
    Positions occupied;
    occupied.reserve(size_t(cells.size()));
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (!it.value().rawValue.isBlank())
            occupied.emplace_back(it.key().row, it.key().column);
    }
    // The first rows decide almost always: they are tried alone first, and the whole grid
    // is sorted only when they leave the answer open.
    constexpr size_t firstRows = 2 * candidateRowLimit;
    std::set<qint64> lowest;
    for (const auto& [row, column] : occupied) {
        if (lowest.size() < firstRows || row < *lowest.rbegin()) {
            lowest.insert(row);
            if (lowest.size() > firstRows)
                lowest.erase(std::prev(lowest.end()));
        }
    }
    if (!lowest.empty()) {
        const qint64 cutoff = *lowest.rbegin();
        Positions first;
        for (const auto& position : occupied) {
            if (position.first <= cutoff)
                first.push_back(position);
        }
        const Coverage coverage = first.size() == occupied.size() ? Coverage::all : Coverage::firstRows;
        sortDistinct(first);
        const auto [outcome, detection] = detectIn(first, coverage);
        if (outcome != Outcome::undecided)
            return outcome == Outcome::found ? std::optional(detection) : std::nullopt;
    }
    sortDistinct(occupied);
    const auto [outcome, detection] = detectIn(occupied, Coverage::all);
    return outcome == Outcome::found ? std::optional(detection) : std::nullopt;
}

QList<qint64> WorksheetTableBuilder::dataRows(qint64 headerRow, const QList<qint64>& columns, const SheetCells& cells)
{
    if (columns.isEmpty())
        return {};
    const auto [lowest, highest] = std::minmax_element(columns.cbegin(), columns.cend());
    const QSet<qint64> wanted(columns.cbegin(), columns.cend());
    const bool contiguous = *highest - *lowest + 1 == qint64(wanted.size());
    std::vector<qint64> rows;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const CellAddress address = it.key();
        if (address.row <= headerRow || address.column < *lowest || address.column > *highest
            || (!contiguous && !wanted.contains(address.column)) || it.value().rawValue.isBlank())
            continue;
        rows.push_back(address.row);
    }
    return ascendingDistinct(std::move(rows));
}

namespace {

// Whether the block starting at row 1, column 1 with no gaps holds every non-empty cell of
// the worksheet: then it is the table as it stands and no copy is made.
bool isWholeWorksheet(const SheetCells& cells, const QList<qint64>& sourceRows, qint64 firstColumn, qint64 lastColumn)
{
    if (sourceRows.first() != 1 || firstColumn != 1 || sourceRows.last() != qint64(sourceRows.size()))
        return false;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (it.key().column > lastColumn || isEmptyCell(it.value()))
            return false;
    }
    return true;
}

// The block's cells moved to rows and columns from 1 on (none when it is taken in place), and
// the texts that inference samples: at most its sample size of non-blank values per column;
// texts stop once every column has that many.
struct PackedBlock {
    SheetCells cells;
    DelimitedRows texts;
};

PackedBlock packBlock(
    const SheetCells& cells, const QList<qint64>& sourceRows, const QList<qint64>& blockColumns, bool inPlace)
{
    PackedBlock block;
    if (!inPlace)
        block.cells.reserve(std::min<qsizetype>(cells.size(), sourceRows.size() * blockColumns.size()));
    // The block moves up and left and loses its empty rows; its formulas must keep reading the
    // cells they read.
    const qint64 columnOffset = 1 - blockColumns.first();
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
                if (i > 0 && !found->rawValue.isBlank() && ++sampled[j] == DelimitedTextParser::inferenceSampleSize)
                    ++columnsFull;
            }
            if (inPlace || isEmptyCell(*found))
                continue;
            Cell cell = *found;
            if (cell.rawValue.startsWith(u'='))
                cell.rawValue = ImportedFormulas::movedFormula(cell.rawValue, sourceRows, columnOffset);
            block.cells.insert(CellAddress(qint64(i) + 1, qint64(j) + 1), cell);
        }
        if (sampling)
            block.texts.append(rowTexts);
    }
    return block;
}

} // namespace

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

    const bool inPlace = isWholeWorksheet(cells, sourceRows, header->firstColumn, header->lastColumn);
    PackedBlock block = packBlock(cells, sourceRows, blockColumns, inPlace);
    if (inPlace)
        block.cells = cells;
    return makeSheet(name, std::move(block.cells), std::max(rowCountFloor, qint64(sourceRows.size()) + rowSlack),
        std::max<qint64>(1, blockColumns.size()), DelimitedTextParser::inferColumnTypes(block.texts), true);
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
