#pragma once
// One paint of the grid, in six passes that lie on top of each other in this order:
// background, cells, selection, discontiguous selection, drop indicator, and last the column
// header band pinned to the top of the visible area with the row numbers. Every pass is bounded
// by the dirty area (one row above and below, one default column width to the right).
//
// Reads only what is already in memory: the snapshot's geometry, the grid data's loaded rows
// and active table, and the view's own state handed in as State. No SQL, no locks, no files.
// Borrows everything it is given for the duration of paint(). Main thread only.

#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridExternalStateSignature.h"
#include "Grid/GridHeaderLayout.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridPalette.h"
#include "Grid/GridTextCache.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SheetColumnType.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;

namespace zavovoz {

class GridData;
class GridSymbolImageCache;

class GridPainter {
public:
    // The view's state that the passes read.
    struct State {
        // Focused, editing a cell, or dragging: the selection and its highlights show.
        bool isActive = false;
        std::optional<CellRange> formulaReferenceRange;
        // The copied-selection marker's actual range while it is shown, and its dash phase.
        std::optional<CellRange> copiedRange;
        double copiedDashPhase = 0;
        QSet<qint64> discontiguousRows; // actual rows
        QSet<qint64> discontiguousColumns; // actual columns
        std::optional<CellAddress> hoveredButtonCell;
        std::optional<CellAddress> hoveredBooleanCell;
        bool isAddColumnHovered = false;
        bool isFilterEditorPresented = false;
        // Button automations queued or running, and the start angle of their spinner.
        QHash<AutomationButtonRunKey, AutomationButtonRunState> automationButtonRunStates;
        double loadingSpinnerPhase = 0;

        struct FillDrag {
            CellRange source; // actual
            qint64 endDisplayRow = 1;
        };
        std::optional<FillDrag> fillDrag;
        std::optional<qint64> movingRowTarget; // actual row
        struct ColumnDrag {
            qint64 sourceDisplayColumn = 1;
            qint64 targetDisplayColumn = 1;
            double currentX = 0;
            bool previewVisible = false;
        };
        std::optional<ColumnDrag> columnDrag;
        std::optional<double> animatedColumnDropX;
    };

    // How a cell's content is drawn, from its column's type and whether its row holds a record.
    enum class CellKind { plain, button, linkedRecord, select, file, boolean };

    GridPainter(QPainter& painter, const GridDisplayGeometry& geometry, const GridCellFacts& facts,
        const GridHitRegions& hitRegions, const GridPalette& palette, GridSymbolImageCache& symbols,
        GridTextCache& texts, GridData& data, const State& state);

    // Paints the dirty rectangle (content coordinates; the painter maps content to the device).
    void paint(const QRectF& dirty);

    // The dirty rectangle within the visible area and the bounds; none when nothing is left.
    std::optional<QRectF> drawingArea(const QRectF& dirty) const;

    // The passes, each usable alone.
    void drawCells(const QRectF& area);
    void drawSelection();
    void drawDiscontiguousSelection();
    void drawDropIndicator();
    void drawHeadersAndRowNumbers(const QRectF& area);

    // The display columns a pass visits for an area: from the one under its left edge to the
    // one under its right edge plus one default column width, within the display columns.
    // last < first when the area lies right of every column.
    GridColumnSpan visitedColumns(const QRectF& area) const;
    // The active view's trimmed search text, none when blank.
    std::optional<QString> activeSearchText() const;
    // While the filter editor shows: the trimmed values of the active equals and contains rules,
    // by actual column.
    QHash<qint64, QStringList> filterHighlightTerms() const;
    static CellKind cellKind(SheetColumnType type, bool isDataRow);

    // ===== column drag preview (GridPainterColumnDrag.cpp) =====
    // The translucent copy of the column being moved, from the header band down, centred on
    // the pointer; drawn over everything else while the drag is active.
    void drawColumnDragPreview();
    // Where a preview of width `width` goes for the pointer's x: centred on it, never left of
    // the row numbers, inside the content's right edge unless it is wider than the columns.
    static double columnDragPreviewLeft(double pointerX, double width, double rowNumberWidth, double boundsRight);
    // ===== end column drag preview =====

private:
    struct CellPass;

    void drawCell(CellPass& pass, qint64 displayRow, qint64 displayColumn);
    // An AI or URL-check run state drawn over the cell in place of its content.
    bool drawRunStateOverlay(const CellPass& pass, const CellAddress& actual, const QRectF& cell);
    // The renderer of the cell's kind; true when it drew (or deliberately left blank) the cell.
    bool drawSpecialCellContent(
        CellPass& pass, CellKind kind, const QString& text, const CellAddress& actual, const QRectF& cell);
    void drawCheckbox(const QString& text, const CellAddress& actual, const QRectF& cell);
    void drawCheckmark(const QRectF& box);
    void drawCellText(const CellPass& pass, const QString& text, qint64 column, const QRectF& rect);
    void drawGridLines(const GridRowSpan& rows, const GridColumnSpan& columns, const QRectF& clip);
    void drawExpandControl(const QRectF& rect);
    // The type symbol, the title in `titleColor` and the indicators of one header cell.
    void drawColumnHeader(const QString& title, SheetColumnType type, const QList<HeaderActionIndicator>& indicators,
        const QRectF& cell, const QColor& titleColor);
    void drawAddColumnButton(const QRectF& rect);
    void drawHeaderGridLines(const GridColumnSpan& columns, double headerTop);
    void drawRowNumbers(const QRectF& area, double headerTop);

    // The selection's corners in display space: the range's start (else the selected cell,
    // else 1, 1) and end (else the start).
    QRectF selectionRect() const;
    bool showsSelectionHighlights() const { return m_state.isActive || m_state.formulaReferenceRange.has_value(); }
    // The selected range's display rows and columns, when its corners are shown.
    std::optional<CellRange> selectedDisplayRange() const;
    void fillRect(const QRectF& rect, const QColor& color);
    // A border along the rectangle inset by 0.5.
    void strokeRect(const QRectF& rect, const QColor& color, double width);
    void strokeDashedRect(const QRectF& rect, const QColor& color, double width, double on, double off, double phase);
    QRectF bounds() const;

    QPainter& m_painter;
    const GridDisplayGeometry& m_geometry;
    const GridCellFacts& m_facts;
    const GridHitRegions& m_hitRegions;
    const GridPalette& m_palette;
    GridSymbolImageCache& m_symbols;
    GridTextCache& m_texts;
    GridData& m_data;
    const State& m_state;
};

} // namespace zavovoz
