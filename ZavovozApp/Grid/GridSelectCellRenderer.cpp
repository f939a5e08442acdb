#include "Grid/GridSelectCellRenderer.h"

#include "DesignSystem/DesignTokens.h"
#include "Grid/GridCellPaintContext.h"

namespace zavovoz {

void GridSelectCellRenderer::drawSelectCell(
    const GridCellPaintContext& context, const SelectChipValues& values, const QRectF& cell)
{
    const GridChipRowLayout layout = GridChipLayout::selectChips(values, cell, context.measures());
    const GridPalette& palette = context.palette();
    QColor outline = palette.gridLine;
    outline.setAlphaF(outline.alphaF() * chipOutlineOpacity);
    for (qsizetype index = 0; index < layout.chips.size(); ++index) {
        const SelectChipValue& value = values.chips.at(index);
        const QRectF& chip = layout.chips.at(index);
        const double radius = chip.height() / 2;
        context.fillRoundedRect(chip, radius,
            DesignTokens::selectOptionChipColor(value.colorID, value.optionID, value.label).resolve(palette.scheme));
        context.strokeRoundedRect(chip, radius, outline);
        context.drawLine(GridTextCache::Role::chip, value.label, chip.adjusted(8, 2.5, -8, -2.5), palette.text);
    }
    if (layout.badge)
        context.drawCountBadge(*layout.badge);
}

} // namespace zavovoz
