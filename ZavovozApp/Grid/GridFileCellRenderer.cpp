#include "Grid/GridFileCellRenderer.h"

#include "Grid/GridCellPaintContext.h"
#include "Grid/GridChipLayout.h"

namespace zavovoz {

void GridFileCellRenderer::drawFileCell(
    const GridCellPaintContext& context, const QStringList& fileNames, const QRectF& cell)
{
    const GridChipRowLayout layout = GridChipLayout::fileChips(fileNames, cell, context.measures());
    const GridPalette& palette = context.palette();
    for (qsizetype index = 0; index < layout.chips.size(); ++index) {
        const QRectF& chip = layout.chips.at(index);
        context.fillRoundedRect(chip, GridChipLayout::fileChipRadius, palette.subtleFill);
        context.strokeRoundedRect(chip, GridChipLayout::fileChipRadius, palette.border);
        context.drawLine(GridTextCache::Role::chip, fileNames.at(index), chip.adjusted(9, 2.5, -9, -2.5), palette.text);
    }
    if (layout.badge)
        context.drawCountBadge(*layout.badge);
}

} // namespace zavovoz
