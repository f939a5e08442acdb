#pragma once
// A linked-record cell: its first record as an accent chip (an unnamed record in italic muted
// text) and, when it links more, a badge with the number of linked records; an empty cell
// shows a round add control while it is selected. Main thread only.

#include "Grid/GridChipLayout.h"

#include <QRectF>
#include <QString>

namespace zavovoz {

class GridCellPaintContext;

class GridLinkedRecordCellRenderer {
public:
    static void drawLinkedRecordCell(
        const GridCellPaintContext& context, const QString& text, bool isSelectedCell, const QRectF& cell);
    static void drawLinkedRecordAddControl(const GridCellPaintContext& context, const QRectF& rect);
    static void drawLinkedRecordBadge(const GridCellPaintContext& context, const GridBadgeLayout& badge);
};

} // namespace zavovoz
