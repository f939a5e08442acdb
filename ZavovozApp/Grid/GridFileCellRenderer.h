#pragma once
// A file cell: one rounded chip per attachment showing its file name, as many as fit, then a
// badge counting the rest. Main thread only.

#include <QRectF>
#include <QStringList>

namespace zavovoz {

class GridCellPaintContext;

class GridFileCellRenderer {
public:
    static void drawFileCell(const GridCellPaintContext& context, const QStringList& fileNames, const QRectF& cell);
};

} // namespace zavovoz
