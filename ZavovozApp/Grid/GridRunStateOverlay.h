#pragma once
// The overlays of AI prompt cells and URL-check cells while their work is queued, running or
// needs attention: a faint fill over the cell and one line saying so, in place of the cell's
// content. Other states draw nothing and leave the cell to its own drawing. Main thread only.

#include "Store/Models/CellRunStates.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

namespace zavovoz {

class GridCellPaintContext;
struct GridPalette;

class GridRunStateOverlay {
public:
    struct Look {
        QString text;
        QColor fill;
        QColor textColor;
    };

    // What a state shows; none for the states that leave the cell as it is.
    static std::optional<Look> aiCellLook(const AICellRunState& state, const GridPalette& palette);
    static std::optional<Look> checkURLCellLook(const CheckURLCellRunState& state, const GridPalette& palette);

    // True when the overlay drew the cell.
    static bool drawAICellState(const GridCellPaintContext& context, const AICellRunState& state, const QRectF& cell);
    static bool drawCheckURLCellState(
        const GridCellPaintContext& context, const CheckURLCellRunState& state, const QRectF& cell);

private:
    static bool draw(const GridCellPaintContext& context, const std::optional<Look>& look, const QRectF& cell);
};

} // namespace zavovoz
