#include "Grid/GridPainter.h"

#include "Formula/FormulaTextSearch.h"
#include "Grid/GridButtonCellRenderer.h"
#include "Grid/GridCellPaintContext.h"
#include "Grid/GridCellText.h"
#include "Grid/GridChipLayout.h"
#include "Grid/GridFileCellRenderer.h"
#include "Grid/GridLinkedRecordCellRenderer.h"
#include "Grid/GridMetrics.h"
#include "Grid/GridRunStateOverlay.h"
#include "Grid/GridSelectCellRenderer.h"
#include "Grid/GridSymbolImageCache.h"
#include "Model/FileAttachment.h"
#include "Model/SheetColumnTypePresentation.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Context/GridData.h"
#include "Store/Models/CellRunStates.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStaticText>
#include <QVarLengthArray>

#include <algorithm>

namespace zavovoz {

namespace {

constexpr double selectionBorderWidth = 1.5;
constexpr double dropLineWidth = 2;
constexpr double checkboxRadius = 2.5;
constexpr double cellTextLeft = GridMetrics::cellTextLeft;
constexpr double cellTextTop = GridMetrics::cellTextTop;
constexpr double cellTextMargin = GridMetrics::cellTextMargin;
constexpr double cellTextMarginBesideExpandControl = GridMetrics::cellTextMarginBesideExpandControl;
constexpr double fillHandleRadius = 2;
constexpr double expandControlRadius = 4;
constexpr double addColumnSymbolSize = 15;

} // namespace

struct GridPainter::CellPass {
    const SpreadsheetSheet& sheet;
    std::optional<QString> searchText;
    QHash<qint64, QStringList> highlightTerms;
    QFontMetricsF metrics;
    CellAddress selectedCell;
    bool singleSelection = false;
    QHash<CellAddress, AICellRunState> aiStates;
    QHash<CellAddress, CheckURLCellRunState> checkURLStates;
    GridCellPaintContext context;
    // The options of each select column drawn so far, by folded label.
    QHash<qint64, QHash<QString, SelectOption>> selectOptions;
};

GridPainter::GridPainter(QPainter& painter, const GridDisplayGeometry& geometry, const GridCellFacts& facts,
    const GridHitRegions& hitRegions, const GridPalette& palette, GridSymbolImageCache& symbols, GridTextCache& texts,
    GridData& data, const State& state)
    : m_painter(painter)
    , m_geometry(geometry)
    , m_facts(facts)
    , m_hitRegions(hitRegions)
    , m_palette(palette)
    , m_symbols(symbols)
    , m_texts(texts)
    , m_data(data)
    , m_state(state)
{
}

QRectF GridPainter::bounds() const { return QRectF(QPointF(0, 0), m_geometry.snapshot().contentSize); }

std::optional<QRectF> GridPainter::drawingArea(const QRectF& dirty) const
{
    const QRectF visible = m_geometry.visibleArea();
    if (!GridDisplayGeometry::isUsableRect(visible))
        return std::nullopt;
    QRectF area = dirty.intersected(visible);
    if (!GridDisplayGeometry::isUsableRect(area))
        return std::nullopt;
    area = area.intersected(bounds());
    if (!GridDisplayGeometry::isUsableRect(area))
        return std::nullopt;
    return area;
}

void GridPainter::paint(const QRectF& dirty)
{
    // Whatever lies beyond the content (a small table in a large window) shows the background.
    m_painter.fillRect(dirty, m_palette.background);
    m_texts.setFonts(m_palette.cellFont, m_palette.headerFont, m_palette.rowNumberFont);
    m_texts.setChipFonts(m_palette.chipFont, m_palette.chipItalicFont, m_palette.badgeFont);
    const std::optional<QRectF> area = drawingArea(dirty);
    if (!area)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setClipRect(*area);
    drawCells(*area);
    drawSelection();
    drawDiscontiguousSelection();
    drawDropIndicator();
    drawHeadersAndRowNumbers(*area);
    drawColumnDragPreview();
    m_painter.restore();
}

// --- cells ---

GridPainter::CellKind GridPainter::cellKind(SheetColumnType type, bool isDataRow)
{
    if (!isDataRow)
        return CellKind::plain;
    switch (type) {
    case SheetColumnType::linkedRecord:
        return CellKind::linkedRecord;
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        return CellKind::select;
    case SheetColumnType::file:
        return CellKind::file;
    case SheetColumnType::boolean:
        return CellKind::boolean;
    case SheetColumnType::text:
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::formula:
    case SheetColumnType::lookup:
    case SheetColumnType::button:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return CellKind::plain;
}

GridColumnSpan GridPainter::visitedColumns(const QRectF& area) const
{
    const qint64 count = std::max<qint64>(m_geometry.snapshot().displayColumnCount(), 1);
    const qint64 first = m_geometry.displayColumn(area.left());
    const qint64 beyond = m_geometry.displayColumn(area.right() + m_geometry.layout().defaultColumnWidth);
    if (first > count)
        return { first, first - 1 };
    return { first, std::min(count, std::max(first, beyond)) };
}

std::optional<QString> GridPainter::activeSearchText() const
{
    const QString text = m_data.gridTable().activeView().searchText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QHash<qint64, QStringList> GridPainter::filterHighlightTerms() const
{
    QHash<qint64, QStringList> terms;
    if (!m_state.isFilterEditorPresented)
        return terms;
    for (const ViewFilterRule& rule : m_data.gridTable().activeView().activeFilters()) {
        if (rule.operation != ViewFilterOperation::equals && rule.operation != ViewFilterOperation::contains)
            continue;
        const QString value = rule.value.trimmed();
        if (!value.isEmpty())
            terms[rule.column].append(value);
    }
    return terms;
}

void GridPainter::drawCells(const QRectF& area)
{
    const GridRowSpan rows = m_geometry.drawnRows(area);
    const GridColumnSpan columns = visitedColumns(area);
    const CellRange selectedRange = m_data.selectedRange();
    CellPass pass { m_data.gridTable(), activeSearchText(), filterHighlightTerms(), QFontMetricsF(m_palette.cellFont),
        m_data.selectedCell(), GridDisplayGeometry::isSingleCellSelection(selectedRange), m_data.aiCellRunStates(),
        m_data.checkURLCellRunStates(), GridCellPaintContext(m_painter, m_palette, m_texts), {} };
    // Prepared texts are drawn in the painter's font: it must be the one they were shaped in.
    m_painter.setFont(m_palette.cellFont);
    for (qint64 row = rows.first; row <= rows.last; ++row) {
        for (qint64 column = columns.first; column <= columns.last; ++column) {
            if (m_geometry.holdsDisplayColumn(column))
                drawCell(pass, row, column);
        }
    }
    drawGridLines(rows, columns, area);
}

void GridPainter::drawCell(CellPass& pass, qint64 displayRow, qint64 displayColumn)
{
    const CellAddress actual = m_geometry.actualPosition(displayRow, displayColumn);
    const QRectF cell = m_geometry.cellRect(displayRow, std::max<qint64>(displayColumn, 1));
    const bool isButton = m_facts.isButtonCell && m_facts.isButtonCell(actual.row, actual.column) && m_facts.rowHasData
        && m_facts.rowHasData(actual.row);
    const QString text = isButton ? (m_facts.buttonLabel ? m_facts.buttonLabel(actual.column) : QString())
                                  : m_data.cellDisplayText(ViewRow(actual.row), actual.column);
    const CellKind kind = isButton
        ? CellKind::button
        : cellKind(pass.sheet.columnType(actual.column), actual.row >= pass.sheet.firstRecordRow());

    if (pass.searchText && !text.isEmpty() && text.contains(*pass.searchText, Qt::CaseInsensitive))
        fillRect(cell.adjusted(1, 1, -1, -1), m_palette.searchHighlight);

    // A run state covers the cell whatever its kind; else the kind's renderer draws it.
    if (drawRunStateOverlay(pass, actual, cell)
        || (kind != CellKind::plain && drawSpecialCellContent(pass, kind, text, actual, cell))) {
        // Chips and overlays draw in fonts of their own; plain cells expect the cell font.
        m_painter.setFont(m_palette.cellFont);
        return;
    }
    if (text.isEmpty())
        return;
    const bool besideExpandControl
        = actual == pass.selectedCell && pass.singleSelection && m_hitRegions.canExpandCell(actual.row, actual.column);
    const double margin = besideExpandControl ? cellTextMarginBesideExpandControl : cellTextMargin;
    const QRectF textRect(cell.x() + cellTextLeft, cell.y() + cellTextTop,
        std::max(cell.width() - cellTextLeft - margin, 0.0), cell.height() - 2 * cellTextTop);
    drawCellText(pass, text, actual.column, textRect);
}

bool GridPainter::drawRunStateOverlay(const CellPass& pass, const CellAddress& actual, const QRectF& cell)
{
    if (!pass.aiStates.isEmpty()) {
        const auto state = pass.aiStates.constFind(actual);
        if (state != pass.aiStates.cend() && GridRunStateOverlay::drawAICellState(pass.context, *state, cell))
            return true;
    }
    if (!pass.checkURLStates.isEmpty()) {
        const auto state = pass.checkURLStates.constFind(actual);
        if (state != pass.checkURLStates.cend()
            && GridRunStateOverlay::drawCheckURLCellState(pass.context, *state, cell))
            return true;
    }
    return false;
}

bool GridPainter::drawSpecialCellContent(
    CellPass& pass, CellKind kind, const QString& text, const CellAddress& actual, const QRectF& cell)
{
    switch (kind) {
    case CellKind::button: {
        std::optional<AutomationButtonRunState> runState;
        if (!m_state.automationButtonRunStates.isEmpty()) {
            if (const std::optional<TableCellKey> key = m_data.cellKey(actual)) {
                const auto found = m_state.automationButtonRunStates.constFind(
                    AutomationButtonRunKey { pass.sheet.id(), key->recordID, key->fieldID });
                if (found != m_state.automationButtonRunStates.cend())
                    runState = *found;
            }
        }
        GridButtonCellRenderer::drawButtonCell(
            pass.context, text, m_state.hoveredButtonCell == actual, runState, cell, m_state.loadingSpinnerPhase);
        return true;
    }
    case CellKind::linkedRecord:
        GridLinkedRecordCellRenderer::drawLinkedRecordCell(pass.context, text, actual == pass.selectedCell, cell);
        return true;
    case CellKind::select: {
        auto options = pass.selectOptions.find(actual.column);
        if (options == pass.selectOptions.end())
            options = pass.selectOptions.insert(
                actual.column, GridChipLayout::optionsByFoldedLabel(m_data.columnSelectOptions(actual.column)));
        GridSelectCellRenderer::drawSelectCell(
            pass.context, GridChipLayout::selectChipValues(text, pass.sheet.columnType(actual.column), *options), cell);
        return true;
    }
    case CellKind::file: {
        const QList<FileAttachment> attachments = m_data.cellAttachments(ViewRow(actual.row), actual.column);
        QStringList names;
        names.reserve(attachments.size());
        for (const FileAttachment& attachment : attachments)
            names.append(GridCellText::singleLinePreview(attachment.filename));
        GridFileCellRenderer::drawFileCell(pass.context, names, cell);
        return true;
    }
    case CellKind::boolean:
        drawCheckbox(text, actual, cell);
        return true;
    case CellKind::plain:
        break;
    }
    return false;
}

void GridPainter::drawCheckbox(const QString& text, const CellAddress& actual, const QRectF& cell)
{
    std::optional<bool> value = GridCellText::booleanValue(text);
    if (!value)
        value = GridCellText::booleanValue(m_data.cellRawText(ViewRow(actual.row), actual.column));
    const bool checked = value.value_or(false);
    const bool hovered = m_state.hoveredBooleanCell == actual;
    const bool selected = m_data.selectedCell() == actual;
    if (!checked && !hovered && !selected)
        return;
    const QRectF box = GridHitRegions::checkboxRect(cell);
    QPainterPath shape;
    shape.addRoundedRect(box, checkboxRadius, checkboxRadius);
    m_painter.fillPath(
        shape, checked ? (hovered ? m_palette.checkedHoveredFill : m_palette.checkedFill) : m_palette.uncheckedFill);
    QPainterPath outline;
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), checkboxRadius, checkboxRadius);
    m_painter.strokePath(
        outline, QPen(checked ? m_palette.checkedBorder : m_palette.uncheckedBorder, selected ? 1.4 : 1.2));
    if (checked)
        drawCheckmark(box);
}

void GridPainter::drawCheckmark(const QRectF& box)
{
    QPainterPath mark;
    mark.moveTo(box.left() + 4.5, box.center().y() + 0.5);
    mark.lineTo(box.left() + 7.5, box.bottom() - 5);
    mark.lineTo(box.right() - 4, box.top() + 5);
    m_painter.strokePath(mark, QPen(m_palette.text, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void GridPainter::drawCellText(const CellPass& pass, const QString& text, qint64 column, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QString preview = GridCellText::singleLinePreview(text);
    const QStaticText& line = m_texts.line(GridTextCache::Role::cell, preview, rect.width());
    const double height = pass.metrics.height();
    const double top = rect.center().y() - height / 2;
    // A row lower than the font (the densest rows) cuts the line at the text rectangle.
    const bool clips = height > rect.height();
    if (clips) {
        m_painter.save();
        m_painter.setClipRect(rect, Qt::IntersectClip);
    }
    const auto terms = pass.highlightTerms.constFind(column);
    if (terms != pass.highlightTerms.cend()) {
        const qsizetype shownLength = line.text().size();
        for (const QString& term : *terms) {
            // Matched as the filter matches rows: letter case and accents aside.
            const std::optional<std::pair<qsizetype, qsizetype>> found = FormulaTextSearch::findSpan(term, preview);
            if (!found || found->first >= shownLength)
                continue;
            const double before = pass.metrics.horizontalAdvance(preview.left(found->first));
            const double match = pass.metrics.horizontalAdvance(preview.mid(found->first, found->second));
            if (match > 0)
                fillRect(QRectF(rect.left() + before - 1, top, match + 2, height).intersected(rect),
                    m_palette.searchHighlight);
        }
    }
    m_painter.setPen(m_palette.text);
    m_painter.drawStaticText(QPointF(rect.left(), top), line);
    if (clips)
        m_painter.restore();
}

void GridPainter::drawGridLines(const GridRowSpan& rows, const GridColumnSpan& columns, const QRectF& clip)
{
    const GridRenderSnapshot& snapshot = m_geometry.snapshot();
    const GridLayout& layout = m_geometry.layout();
    const double contentWidth = snapshot.contentSize.width();
    const double x0 = std::max(clip.left(), 0.0);
    const double x1 = std::min(contentWidth - 0.5, clip.right());
    const double y0 = std::max(clip.top(), layout.columnHeaderHeight);
    const double y1 = clip.bottom();
    QVarLengthArray<QLineF, 128> lines;
    if (rows.last >= rows.first) {
        for (qint64 row = std::max<qint64>(rows.first, 2); row <= rows.last; ++row) {
            const double y = m_geometry.cellRect(row, 1).top() + 0.5;
            lines.append(QLineF(x0, y, x1, y));
        }
        const double bottom = m_geometry.cellRect(rows.last, 1).bottom() + 0.5;
        lines.append(QLineF(x0, bottom, x1, bottom));
    }
    if (columns.last >= columns.first) {
        for (qint64 column = columns.first; column <= columns.last; ++column) {
            const double x = m_geometry.cellRect(1, column).left() + 0.5;
            lines.append(QLineF(x, y0, x, y1));
        }
        const double right = m_geometry.cellRect(1, columns.last).right() + 0.5;
        lines.append(QLineF(right, y0, right, y1));
    }
    lines.append(QLineF(contentWidth - 0.5, y0, contentWidth - 0.5, y1));
    m_painter.setPen(QPen(m_palette.gridLine, 1));
    m_painter.drawLines(lines.constData(), int(lines.size()));
}

// --- selection ---

std::optional<CellRange> GridPainter::selectedDisplayRange() const
{
    return m_geometry.displayRange(m_data.selectedRange());
}

QRectF GridPainter::selectionRect() const
{
    const CellRange range = m_data.selectedRange();
    const CellAddress start
        = m_geometry.displayPosition(range.start.row, range.start.column)
              .value_or(m_geometry.displayPosition(m_data.selectedCell().row, m_data.selectedCell().column)
                            .value_or(CellAddress(1, 1)));
    const CellAddress end = m_geometry.displayPosition(range.end.row, range.end.column).value_or(start);
    return m_geometry.rectForDisplayRange(start, end);
}

void GridPainter::drawSelection()
{
    const std::optional<CellRange> copied
        = m_state.copiedRange ? m_geometry.displayRange(*m_state.copiedRange) : std::nullopt;
    if (!m_state.isActive && !m_state.formulaReferenceRange && !copied)
        return;
    const std::optional<CellRange> selected = selectedDisplayRange();
    const bool isCopiedRange = copied && selected && *copied == *selected;
    const bool shown = !isCopiedRange && showsSelectionHighlights();
    if (shown) {
        const QRectF rect = selectionRect();
        if (!GridDisplayGeometry::isSingleCellSelection(m_data.selectedRange())) {
            fillRect(rect, m_palette.selectionFill);
            const CellAddress active
                = m_geometry.displayPosition(m_data.selectedCell().row, m_data.selectedCell().column)
                      .value_or(CellAddress(1, 1));
            fillRect(m_geometry.cellRect(active.row, active.column), m_palette.activeCellFill);
        }
        strokeRect(rect, m_palette.selectionBorder, selectionBorderWidth);
        if (m_state.fillDrag) {
            if (const std::optional<CellRange> source = m_geometry.displayRange(m_state.fillDrag->source)) {
                const qint64 target = std::max<qint64>(m_state.fillDrag->endDisplayRow, 1);
                std::optional<QRectF> preview;
                if (target > source->end.row)
                    preview = m_geometry.rectForDisplayRange(source->start, CellAddress(target, source->end.column));
                else if (target < source->start.row)
                    preview = m_geometry.rectForDisplayRange(CellAddress(target, source->start.column), source->end);
                if (preview)
                    strokeRect(*preview, m_palette.fillPreviewBorder, selectionBorderWidth);
            }
        }
    }
    if (copied)
        strokeDashedRect(m_geometry.rectForDisplayRange(copied->start, copied->end), m_palette.selectionBorder,
            selectionBorderWidth, 6, 4, m_state.copiedDashPhase);
    if (const std::optional<CellRange>& reference = m_state.formulaReferenceRange) {
        // Each corner where its own cell lies, never the edited cell's place: a formula may
        // name the header row or rows the grid has not loaded.
        const CellAddress start = m_geometry.referencedDisplayPosition(reference->start.row, reference->start.column);
        const CellAddress end = m_geometry.referencedDisplayPosition(reference->end.row, reference->end.column);
        const QRectF rect = m_geometry.rectForDisplayRange(start, end);
        fillRect(rect, m_palette.formulaReferenceFill);
        strokeDashedRect(rect, m_palette.formulaReferenceBorder, 2, 4, 3, 0);
    }
    if (shown) {
        QPainterPath handle;
        handle.addRoundedRect(m_hitRegions.fillHandleRect(), fillHandleRadius, fillHandleRadius);
        m_painter.fillPath(handle, m_palette.selectionBorder);
        if (const std::optional<QRectF> expand = m_hitRegions.expandControlRect())
            drawExpandControl(*expand);
    }
}

void GridPainter::drawExpandControl(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, expandControlRadius, expandControlRadius);
    m_painter.fillPath(shape, m_palette.background);
    QPainterPath outline;
    outline.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), expandControlRadius, expandControlRadius);
    m_painter.strokePath(outline, QPen(m_palette.selectionBorder, 1));
    if (m_symbols.draw(m_painter, rect.adjusted(3, 3, -3, -3), u"arrow.up.left.and.arrow.down.right", {}, 10,
            QFont::Medium, m_palette.selectionBorder))
        return;
    QPainterPath corners;
    corners.moveTo(rect.left() + 5, rect.bottom() - 10);
    corners.lineTo(rect.left() + 5, rect.bottom() - 5);
    corners.lineTo(rect.left() + 10, rect.bottom() - 5);
    corners.moveTo(rect.right() - 10, rect.top() + 5);
    corners.lineTo(rect.right() - 5, rect.top() + 5);
    corners.lineTo(rect.right() - 5, rect.top() + 10);
    m_painter.strokePath(corners, QPen(m_palette.selectionBorder, 1.2));
}

void GridPainter::drawDiscontiguousSelection()
{
    if (!showsSelectionHighlights())
        return;
    if (m_state.discontiguousRows.isEmpty() && m_state.discontiguousColumns.isEmpty())
        return;
    const GridRenderSnapshot& snapshot = m_geometry.snapshot();
    const auto band = [&](const QRectF& rect) {
        fillRect(rect, m_palette.discontiguousFill);
        strokeRect(rect, m_palette.discontiguousBorder, selectionBorderWidth);
    };
    const qint64 lastColumn = std::max<qint64>(snapshot.visibleGrid.columns.size(), 1);
    for (const qint64 row : m_state.discontiguousRows) {
        const auto shown = snapshot.rowDisplayIndexByActual.constFind(row);
        if (shown != snapshot.rowDisplayIndexByActual.cend())
            band(m_geometry.rectForDisplayRange(CellAddress(*shown, 1), CellAddress(*shown, lastColumn)));
    }
    const qint64 lastRow = std::max<qint64>(snapshot.displayRowCount, 1);
    for (const qint64 column : m_state.discontiguousColumns) {
        const auto shown = snapshot.columnDisplayIndexByActual.constFind(column);
        if (shown != snapshot.columnDisplayIndexByActual.cend())
            band(m_geometry.rectForDisplayRange(CellAddress(1, *shown), CellAddress(lastRow, *shown)));
    }
}

void GridPainter::drawDropIndicator()
{
    const GridRenderSnapshot& snapshot = m_geometry.snapshot();
    const GridLayout& layout = m_geometry.layout();
    const QPen pen(m_palette.selectionBorder, dropLineWidth);
    if (m_state.movingRowTarget) {
        const auto shown = snapshot.rowDisplayIndexByActual.constFind(*m_state.movingRowTarget);
        if (shown != snapshot.rowDisplayIndexByActual.cend()) {
            const double y = m_geometry.cellRect(*shown, 1).top();
            m_painter.setPen(pen);
            m_painter.drawLine(QLineF(layout.rowNumberWidth, y, bounds().right(), y));
        }
        return;
    }
    if (!m_state.columnDrag || !m_state.columnDrag->previewVisible)
        return;
    // The dragged column's own preview is drawn here once it has a renderer of its own.
    const qint64 columnCount = std::max<qint64>(snapshot.visibleGrid.layoutSheet.columnCountHint(), 1);
    const qint64 target = std::clamp<qint64>(m_state.columnDrag->targetDisplayColumn, 1, columnCount);
    const double x = m_state.animatedColumnDropX.value_or(m_geometry.cellRect(1, target).left());
    m_painter.setPen(pen);
    m_painter.drawLine(
        QLineF(x, m_geometry.headerBandTop() + layout.columnHeaderHeight, x, m_geometry.visibleArea().bottom()));
}

// --- header band and row numbers ---

void GridPainter::drawHeadersAndRowNumbers(const QRectF& area)
{
    const GridRenderSnapshot& snapshot = m_geometry.snapshot();
    const GridLayout& layout = m_geometry.layout();
    const SheetView& view = m_data.gridTable().activeView();
    const QSet<qint64> filteredColumns = GridHeaderLayout::filteredColumns(view);
    const QHash<qint64, ViewSortDirection> sortDirections = GridHeaderLayout::sortDirections(view);

    const double headerTop = m_geometry.headerBandTop();
    const QRectF band = m_geometry.headerBandRect();
    fillRect(band, m_palette.background);
    fillRect(QRectF(0, area.top(), layout.rowNumberWidth, area.height()).intersected(bounds()), m_palette.background);

    const GridColumnSpan columns = visitedColumns(area.united(band));
    const std::optional<CellRange> selected = showsSelectionHighlights() ? selectedDisplayRange() : std::nullopt;
    m_painter.setFont(m_palette.headerFont);
    for (qint64 column = columns.first; column <= columns.last; ++column) {
        if (!m_geometry.holdsDisplayColumn(column))
            continue;
        const qint64 actual = m_geometry.actualPosition(1, column).column;
        const qsizetype index = column - 1;
        const QRectF cell(
            snapshot.columnStarts.at(index), headerTop, snapshot.columnWidths.at(index), layout.columnHeaderHeight);
        const bool inSelection = showsSelectionHighlights()
            && ((selected && column >= selected->start.column && column <= selected->end.column)
                || m_state.discontiguousColumns.contains(actual));
        const QList<HeaderActionIndicator> indicators
            = GridHeaderLayout::headerIndicators(actual, filteredColumns, sortDirections);
        if (!indicators.isEmpty())
            fillRect(cell, m_palette.filteredHeaderFill);
        else if (inSelection)
            fillRect(cell, m_palette.selectedHeaderFill);
        drawColumnHeader(
            m_data.gridColumnTitle(actual), m_data.gridTable().columnType(actual), indicators, cell, m_palette.text);
    }
    drawAddColumnButton(m_geometry.addColumnStripRect());
    drawHeaderGridLines(columns, headerTop);
    drawRowNumbers(area, headerTop);
}

void GridPainter::drawColumnHeader(const QString& title, SheetColumnType type,
    const QList<HeaderActionIndicator>& indicators, const QRectF& cell, const QColor& titleColor)
{
    const SheetColumnTypePresentation look = presentation(type);
    m_symbols.draw(m_painter, GridHeaderLayout::typeSymbolRect(cell), look.systemImageName,
        look.fallbackSystemImageName, 12, QFont::Medium,
        type == SheetColumnType::linkedRecord ? m_palette.accent : m_palette.mutedText);
    const QRectF titleRect = GridHeaderLayout::titleRect(indicators.size(), cell);
    if (titleRect.width() > 0) {
        // A title wider than its place shows the words of its first line that fit, uncut by an
        // ellipsis; the lines below are outside the one line's height drawn.
        const QStaticText& text
            = m_texts.wrapped(GridTextCache::Role::header, GridCellText::singleLinePreview(title), titleRect.width());
        const double height = QFontMetricsF(m_palette.headerFont).height();
        const QRectF shown(titleRect.left(), cell.center().y() - height / 2, titleRect.width(), height);
        m_painter.save();
        m_painter.setClipRect(shown, Qt::IntersectClip);
        m_painter.setFont(m_palette.headerFont);
        m_painter.setPen(titleColor);
        m_painter.drawStaticText(shown.topLeft(), text);
        m_painter.restore();
    }
    for (qsizetype index = 0; index < indicators.size(); ++index) {
        // An indicator without an image leaves its slot empty.
        m_symbols.draw(m_painter, GridHeaderLayout::indicatorRect(index, indicators.size(), cell),
            GridHeaderLayout::symbolName(indicators.at(index)), {}, 11, QFont::Medium, m_palette.alert);
    }
}

void GridPainter::drawAddColumnButton(const QRectF& rect)
{
    fillRect(rect, m_state.isAddColumnHovered ? m_palette.hoverFill : m_palette.background);
    const QRectF symbol(rect.center().x() - addColumnSymbolSize / 2, rect.center().y() - addColumnSymbolSize / 2,
        addColumnSymbolSize, addColumnSymbolSize);
    m_symbols.draw(m_painter, symbol, u"plus", {}, 13, QFont::Medium, m_palette.secondaryText);
    m_painter.setPen(QPen(m_palette.gridLine, 1));
    m_painter.drawLine(QLineF(rect.right() - 0.5, rect.top(), rect.right() - 0.5, rect.bottom()));
}

void GridPainter::drawHeaderGridLines(const GridColumnSpan& columns, double headerTop)
{
    const GridLayout& layout = m_geometry.layout();
    const double bottom = headerTop + layout.columnHeaderHeight;
    QVarLengthArray<QLineF, 32> lines;
    if (columns.last >= columns.first) {
        for (qint64 column = columns.first; column <= columns.last; ++column) {
            const double x = m_geometry.cellRect(1, column).left() + 0.5;
            lines.append(QLineF(x, headerTop, x, bottom));
        }
        const double right = m_geometry.cellRect(1, columns.last).right() + 0.5;
        lines.append(QLineF(right, headerTop, right, bottom));
    }
    const QRectF visible = m_geometry.visibleArea();
    lines.append(QLineF(visible.left(), bottom + 0.5, visible.right(), bottom + 0.5));
    m_painter.setPen(QPen(m_palette.gridLine, 1));
    m_painter.drawLines(lines.constData(), int(lines.size()));
}

void GridPainter::drawRowNumbers(const QRectF& area, double headerTop)
{
    const GridLayout& layout = m_geometry.layout();
    const GridRowSpan rows = m_geometry.drawnRows(area);
    const std::optional<CellRange> selected = showsSelectionHighlights() ? selectedDisplayRange() : std::nullopt;
    const double bandBottom = headerTop + layout.columnHeaderHeight;
    const qint64 headerOffset = m_geometry.usesHeaderRow() ? 1 : 0;
    const double height = QFontMetricsF(m_palette.rowNumberFont).height();
    m_painter.setFont(m_palette.rowNumberFont);
    for (qint64 row = rows.first; row <= rows.last; ++row) {
        const QRectF cell(
            0, layout.columnHeaderHeight + double(row - 1) * layout.rowHeight, layout.rowNumberWidth, layout.rowHeight);
        if (cell.top() < bandBottom)
            continue;
        const qint64 actual = m_geometry.actualPosition(row, 1).row;
        const bool inSelection = showsSelectionHighlights()
            && ((selected && row >= selected->start.row && row <= selected->end.row)
                || m_state.discontiguousRows.contains(actual));
        if (inSelection)
            fillRect(cell, m_palette.selectedHeaderFill);
        const QStaticText& label = m_texts.line(
            GridTextCache::Role::rowNumber, QString::number(std::max<qint64>(actual - headerOffset, 1)), 0);
        m_painter.setPen(m_palette.rowNumberText);
        m_painter.drawStaticText(
            QPointF(cell.center().x() - label.size().width() / 2, cell.center().y() - height / 2), label);
    }
}

// --- primitives ---

void GridPainter::fillRect(const QRectF& rect, const QColor& color) { m_painter.fillRect(rect, color); }

void GridPainter::strokeRect(const QRectF& rect, const QColor& color, double width)
{
    m_painter.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
}

void GridPainter::strokeDashedRect(
    const QRectF& rect, const QColor& color, double width, double on, double off, double phase)
{
    // Qt measures dashes in pen widths.
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({ on / width, off / width });
    pen.setDashOffset(phase / width);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace zavovoz
