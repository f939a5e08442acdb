#pragma once
// A select cell: one capsule chip per value in its option's colour (an automatic tint for
// options without one, and for values naming no option), as many as fit, then a badge
// counting the rest. Main thread only.

#include "Grid/GridChipLayout.h"

#include <QRectF>

namespace zavovoz {

class GridCellPaintContext;

class GridSelectCellRenderer {
public:
    static constexpr double chipOutlineOpacity = 0.72;

    static void drawSelectCell(const GridCellPaintContext& context, const SelectChipValues& values, const QRectF& cell);
};

} // namespace zavovoz
