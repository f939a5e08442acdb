#pragma once
// The small controls drawn in cells and where a press hits them: the fill handle, the expand
// control, the checkbox of a boolean cell, the add control of an empty linked-record cell and
// the button of a button cell. Shapes come from the display geometry; what a cell is comes
// from GridCellFacts, which the grid fills from its store's grid data (fromStore) and tests fill by hand.
// Reads only; borrows the geometry and the facts. Main thread only.

#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridMetrics.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SheetColumnType.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace zavovoz {

class GridData;

// What the hit tests ask about the active table; positions are actual rows and columns.
struct GridCellFacts {
    CellAddress selectedCell;
    CellRange selectedRange;
    // The actual range of the copied-selection marker while it is shown; none otherwise.
    std::optional<CellRange> copiedRange;
    bool canEdit = false;
    bool usesHeaderRow = false;
    std::function<std::optional<SheetColumnType>(qint64 column)> columnType;
    std::function<bool(qint64 row, qint64 column)> isButtonCell;
    std::function<QString(qint64 column)> buttonLabel;
    std::function<bool(qint64 row)> rowHasData;
    std::function<bool(qint64 row, qint64 column)> isLinkedRecordCell;
    std::function<QString(qint64 row, qint64 column)> displayValue;

    // The selection, edit permission and active table of the grid data; `copiedRange` as the
    // grid shows its marker. The data must outlive the facts.
    static GridCellFacts fromStore(GridData& data, std::optional<CellRange> copiedRange = std::nullopt);
};

class GridHitRegions {
public:
    static constexpr double fillHandleSize = GridMetrics::fillHandleSize;
    static constexpr double fillHandleHitOutset = 3;
    static constexpr double expandControlSize = GridMetrics::expandControlSize;
    static constexpr double expandControlHitOutset = 2;
    static constexpr double expandControlMinimumCellWidth = 36;
    static constexpr double linkedRecordAddControlSize = GridMetrics::linkedRecordAddControlSize;
    static constexpr double linkedRecordAddControlHitOutset = 3;
    static constexpr double booleanCheckboxSize = GridMetrics::booleanCheckboxSize;
    static constexpr double booleanCheckboxHitOutset = 4;
    static constexpr double buttonCellHeight = GridMetrics::buttonCellHeight;
    static constexpr double buttonCellHorizontalPadding = GridMetrics::buttonCellHorizontalPadding;
    static constexpr double buttonCellMinimumWidth = GridMetrics::buttonCellMinimumWidth;
    static constexpr double buttonCellHorizontalInset = GridMetrics::buttonCellHorizontalInset;
    static constexpr double buttonCellVerticalInset = GridMetrics::buttonCellVerticalInset;

    GridHitRegions(const GridDisplayGeometry& geometry, const GridCellFacts& facts);

    // The label font of button cells (13 points, regular) by default.
    void setButtonFont(const QFont& font) { m_buttonFont = font; }
    static QFont defaultButtonFont();

    // 9 × 9 centred on the bottom-right corner of the selection as shown.
    QRectF fillHandleRect() const;
    bool fillHandleHit(const QPointF& point) const;
    // The copied marker shown covers exactly the selection.
    bool selectionIsCopiedRange() const;
    // False without edit permission; else true, except for a data row of a number, boolean,
    // select, linked-record, lookup, button, created-at or updated-at column.
    bool canExpandCell(qint64 row, qint64 column) const;
    // The 18 × 18 control at the right of a single selected cell at least 36 wide.
    std::optional<QRectF> expandControlRect() const;
    std::optional<CellAddress> expandControlHit(const QPointF& point) const;
    // A boolean data cell under a point of the cell area, and the one whose checkbox (16
    // grown by 4, centred) holds the point.
    std::optional<CellAddress> booleanCell(const QPointF& point) const;
    std::optional<CellAddress> checkboxHit(const QPointF& point) const;
    static QRectF checkboxRect(const QRectF& cell);
    // The label's single-line preview measured in the button font: width min(max(label + 24,
    // 56), max(cell - 20, 0)), height min(max(cell - 8, 0), 24), centred in the cell.
    QRectF buttonRect(const QString& label, const QRectF& cell) const;
    static QRectF buttonRect(double labelWidth, const QRectF& cell);
    // A button cell of a row with data whose button holds the point.
    std::optional<CellAddress> buttonCell(const QPointF& point) const;
    // The add control of the selected, empty linked-record cell of an editable project.
    static QRectF linkedRecordAddControlRect(const QRectF& cell);
    std::optional<CellAddress> linkedRecordAddControlHit(const QPointF& point) const;

private:
    bool isDataRow(qint64 row) const;

    const GridDisplayGeometry& m_geometry;
    const GridCellFacts& m_facts;
    QFont m_buttonFont;
};

} // namespace zavovoz
