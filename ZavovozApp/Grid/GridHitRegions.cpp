/*
 * Decides where the small in-cell controls lie and which cell a press on one of them belongs to.
 * Facts and results use actual rows and columns, while rectangles are built from display
 * positions, so the tests translate between the two through the geometry. Most tests first rule
 * out cells by type, permission or selection, then compare the point with the control's rectangle,
 * often grown by an outset to make it easier to hit. A cell without a display position has no
 * expand control, checkbox or add control.
 */
#include "Grid/GridHitRegions.h"

#include "DesignSystem/FontToken.h"
#include "Grid/GridCellText.h"
#include "ImportExport/SheetExportText.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/GridData.h"

#include <QFontMetricsF>

#include <algorithm>

namespace zavovoz {

namespace {

// The offsets are fixed and do not follow `size`: an 18-wide square in a cell ending at 100 spans
// 77 to 95 and is centred vertically, but another size would be off centre.
QRectF controlSquare(const QRectF& cell, double size)
{
    return QRectF(cell.right() - 23, cell.center().y() - 9, size, size);
}

QRectF grown(const QRectF& rect, double outset) { return rect.adjusted(-outset, -outset, outset, outset); }

} // namespace

// The selection, edit permission and header flag are copied now and go stale when the data
// changes, so the facts must be filled again. The functions hold a pointer instead and fetch the
// current table on each call.
GridCellFacts GridCellFacts::fromStore(GridData& data, std::optional<CellRange> copiedRange)
{
    GridCellFacts facts;
    facts.selectedCell = data.selectedCell();
    facts.selectedRange = data.selectedRange();
    facts.copiedRange = std::move(copiedRange);
    facts.canEdit = data.canEditGrid();
    facts.usesHeaderRow = data.gridTable().usesHeaderRow();
    GridData* owner = &data;
    facts.columnType = [owner](qint64 column) -> std::optional<SheetColumnType> {
        const SpreadsheetSheet& table = owner->gridTable();
        // Columns outside the table report no type. canExpandCell then allows expanding, while
        // booleanCell finds no checkbox.
        if (column < 1 || column > table.columnCountHint())
            return std::nullopt;
        return table.columnType(column);
    };
    facts.isButtonCell = [owner](qint64 row, qint64 column) {
        const SpreadsheetSheet& table = owner->gridTable();
        // The row and column bounds come first so that columnType is not asked about a column
        // outside the table.
        return row >= table.firstRecordRow() && column >= 1 && column <= table.columnCountHint()
            && table.columnType(column) == SheetColumnType::button;
    };
    facts.buttonLabel = [owner](qint64 column) { return SheetExportText::buttonLabel(owner->gridTable(), column); };
    facts.rowHasData = [owner](qint64 row) { return owner->rowHasData(ViewRow(row)); };
    facts.isLinkedRecordCell
        = [owner](qint64 row, qint64 column) { return owner->isLinkedRecordCell(ViewRow(row), column); };
    facts.displayValue = [owner](qint64 row, qint64 column) { return owner->cellDisplayText(ViewRow(row), column); };
    return facts;
}

// Geometry and facts are kept by reference: do not pass temporaries. Changes made to either are
// seen by the next call.
GridHitRegions::GridHitRegions(const GridDisplayGeometry& geometry, const GridCellFacts& facts)
    : m_geometry(geometry)
    , m_facts(facts)
    , m_buttonFont(defaultButtonFont())
{
}

QFont GridHitRegions::defaultButtonFont() { return FontToken { 13, QFont::Normal }.font(); }

bool GridHitRegions::isDataRow(qint64 row) const { return m_facts.usesHeaderRow ? row > 1 : row > 0; }

QRectF GridHitRegions::fillHandleRect() const
{
    const CellRange& range = m_facts.selectedRange;
    // The handle always gets a rectangle: a range start without a display position falls back to
    // the selected cell, then to display cell 1, 1.
    std::optional<CellAddress> start = m_geometry.displayPosition(range.start.row, range.start.column);
    if (!start)
        start = m_geometry.displayPosition(m_facts.selectedCell.row, m_facts.selectedCell.column);
    if (!start)
        start = CellAddress(1, 1);
    const std::optional<CellAddress> end = m_geometry.displayPosition(range.end.row, range.end.column);
    // When the range's end has no display position, the rectangle shrinks to the start cell and
    // the handle sits on that cell's corner.
    const QRectF shown = m_geometry.rectForDisplayRange(*start, end.value_or(*start));
    const double half = fillHandleSize / 2;
    return QRectF(shown.right() - half, shown.bottom() - half, fillHandleSize, fillHandleSize);
}

bool GridHitRegions::fillHandleHit(const QPointF& point) const
{
    // The outset applies on every side, so the 9 × 9 handle answers in a 15 × 15 area.
    return GridDisplayGeometry::contains(grown(fillHandleRect(), fillHandleHitOutset), point);
}

bool GridHitRegions::selectionIsCopiedRange() const
{
    if (!m_facts.copiedRange)
        return false;
    // Compared as displayed, not as stored. A range that has no display form equals nothing, even
    // another such range.
    const auto copied = m_geometry.displayRange(*m_facts.copiedRange);
    const auto selected = m_geometry.displayRange(m_facts.selectedRange);
    return copied && selected && *copied == *selected;
}

bool GridHitRegions::canExpandCell(qint64 row, qint64 column) const
{
    if (!m_facts.canEdit)
        return false;
    // The type rules below apply to data rows only; a header row can be expanded whatever its
    // column holds.
    if (!isDataRow(row) || !m_facts.columnType)
        return true;
    const std::optional<SheetColumnType> type = m_facts.columnType(column);
    if (!type)
        return true;
    // Derived, button and timestamp cells hold no text of their own to expand.
    if (!capabilities(*type).storedFromGrid)
        return false;
    // Number, checkbox and select cells have editors of their own; the table does not say so.
    switch (*type) {
    case SheetColumnType::number:
    case SheetColumnType::boolean:
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        return false;
    // Being listed here does not make a type expandable by itself: those not stored from the grid
    // have already returned above. The switch has no default, so compilers that check enum
    // switches can point out a newly added type.
    case SheetColumnType::text:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::formula:
    case SheetColumnType::linkedRecord:
    case SheetColumnType::lookup:
    case SheetColumnType::button:
    case SheetColumnType::file:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return true;
}

std::optional<QRectF> GridHitRegions::expandControlRect() const
{
    if (!GridDisplayGeometry::isSingleCellSelection(m_facts.selectedRange) || selectionIsCopiedRange())
        return std::nullopt;
    const CellAddress& cell = m_facts.selectedCell;
    if (!canExpandCell(cell.row, cell.column))
        return std::nullopt;
    const auto shown = m_geometry.displayPosition(cell.row, cell.column);
    if (!shown)
        return std::nullopt;
    const QRectF rect = m_geometry.cellRect(shown->row, shown->column);
    // The control starts 23 before the cell's right edge, so at the minimum width of 36 it still
    // leaves 13 at the left.
    if (rect.width() < expandControlMinimumCellWidth)
        return std::nullopt;
    return controlSquare(rect, expandControlSize);
}

std::optional<CellAddress> GridHitRegions::expandControlHit(const QPointF& point) const
{
    const auto control = expandControlRect();
    if (!control || !GridDisplayGeometry::contains(grown(*control, expandControlHitOutset), point))
        return std::nullopt;
    // The press is credited to the selected cell without looking up the cell under the point,
    // since the control exists only for that cell and its grown area need not stop at the cell's
    // edge.
    return m_facts.selectedCell;
}

std::optional<CellAddress> GridHitRegions::booleanCell(const QPointF& point) const
{
    const auto cell = m_geometry.cellAt(point);
    if (!cell || !m_geometry.holdsDisplayColumn(m_geometry.displayColumn(point.x())) || !isDataRow(cell->row)
        || !m_facts.columnType)
        return std::nullopt;
    // An empty type compares unequal to boolean, so an unknown column is turned away here too.
    if (m_facts.columnType(cell->column) != SheetColumnType::boolean)
        return std::nullopt;
    return cell;
}

QRectF GridHitRegions::checkboxRect(const QRectF& cell)
{
    const double half = booleanCheckboxSize / 2;
    return QRectF(cell.center().x() - half, cell.center().y() - half, booleanCheckboxSize, booleanCheckboxSize);
}

std::optional<CellAddress> GridHitRegions::checkboxHit(const QPointF& point) const
{
    const auto cell = booleanCell(point);
    if (!cell)
        return std::nullopt;
    // The cell found is an actual position, but cellRect expects a display one, so it is
    // translated back before the box is placed.
    const auto shown = m_geometry.displayPosition(cell->row, cell->column);
    if (!shown)
        return std::nullopt;
    const QRectF box = checkboxRect(m_geometry.cellRect(shown->row, shown->column));
    if (!GridDisplayGeometry::contains(grown(box, booleanCheckboxHitOutset), point))
        return std::nullopt;
    return cell;
}

QRectF GridHitRegions::buttonRect(const QString& label, const QRectF& cell) const
{
    // Measured as drawn: a label of several lines shows on one.
    return buttonRect(QFontMetricsF(m_buttonFont).horizontalAdvance(GridCellText::singleLinePreview(label)), cell);
}

QRectF GridHitRegions::buttonRect(double labelWidth, const QRectF& cell)
{
    // The cell's limit is applied last and beats the minimum width. A 40-wide label in a 120 × 32
    // cell gives a 64 × 24 button; a cell 50 wide gives only 30, and one of 20 or less gives zero
    // width.
    const double width = std::min(std::max(labelWidth + buttonCellHorizontalPadding, buttonCellMinimumWidth),
        std::max(cell.width() - 2 * buttonCellHorizontalInset, 0.0));
    const double height = std::min(std::max(cell.height() - 2 * buttonCellVerticalInset, 0.0), buttonCellHeight);
    return QRectF(cell.center().x() - width / 2, cell.center().y() - height / 2, width, height);
}

std::optional<CellAddress> GridHitRegions::buttonCell(const QPointF& point) const
{
    const auto cell = m_geometry.cellAt(point);
    if (!cell || !m_geometry.holdsDisplayColumn(m_geometry.displayColumn(point.x())))
        return std::nullopt;
    // The functions in the facts may be unset, and calling an empty std::function throws, so each
    // is tested first. Without isButtonCell or rowHasData no button is found; without buttonLabel
    // the button is measured with an empty label.
    if (!m_facts.isButtonCell || !m_facts.isButtonCell(cell->row, cell->column))
        return std::nullopt;
    if (!m_facts.rowHasData || !m_facts.rowHasData(cell->row))
        return std::nullopt;
    const QString label = m_facts.buttonLabel ? m_facts.buttonLabel(cell->column) : QString();
    // The rectangle comes from the display row and column under the point itself, so it is the
    // cell as shown there.
    const qint64 displayRow = m_geometry.layout().rowAtY(point.y(), m_geometry.snapshot().visibleGrid.layoutSheet);
    const QRectF rect = m_geometry.cellRect(displayRow, m_geometry.displayColumn(point.x()));
    if (!GridDisplayGeometry::contains(buttonRect(label, rect), point))
        return std::nullopt;
    return cell;
}

QRectF GridHitRegions::linkedRecordAddControlRect(const QRectF& cell)
{
    // Uses the same corner as the expand control, so the two overlap if both apply to a cell, and
    // the order in which a caller tests them decides which one gets the press.
    return controlSquare(cell, linkedRecordAddControlSize);
}

std::optional<CellAddress> GridHitRegions::linkedRecordAddControlHit(const QPointF& point) const
{
    if (!m_facts.canEdit)
        return std::nullopt;
    const auto cell = m_geometry.cellAt(point);
    // Only the selected cell offers the control, so a press on any other linked-record cell is not
    // taken as an add.
    if (!cell || *cell != m_facts.selectedCell || !isDataRow(cell->row))
        return std::nullopt;
    if (!m_facts.isLinkedRecordCell || !m_facts.isLinkedRecordCell(cell->row, cell->column))
        return std::nullopt;
    const QString text = m_facts.displayValue ? m_facts.displayValue(cell->row, cell->column) : QString();
    // Emptiness is judged by the values the display text splits into, not by the text itself. If
    // displayValue is unset, the text counts as empty.
    if (!GridCellText::delimitedValues(text, GridCellText::maximumDelimitedPreviewValues).isEmpty())
        return std::nullopt;
    const auto shown = m_geometry.displayPosition(cell->row, cell->column);
    if (!shown)
        return std::nullopt;
    const QRectF control = linkedRecordAddControlRect(m_geometry.cellRect(shown->row, shown->column));
    if (!GridDisplayGeometry::contains(grown(control, linkedRecordAddControlHitOutset), point))
        return std::nullopt;
    return cell;
}

} // namespace zavovoz
