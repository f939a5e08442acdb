#pragma once
// The colours and fonts of one paint of the grid, resolved from the design tokens for the
// appearance current when the paint starts, so that a switch of light and dark shows at the
// next repaint and no token is resolved per cell. A value; main thread (fonts, appearance).

#include "DesignSystem/Appearance.h"

#include <QColor>
#include <QFont>

namespace zavovoz {

struct GridPalette {
    // The appearance the kit draws in now.
    static GridPalette current();
    static GridPalette forScheme(ColorScheme scheme);

    ColorScheme scheme = ColorScheme::light;

    QColor background; // view, header band, row-number strip
    QColor text; // cell text, header titles
    QColor secondaryText;
    QColor rowNumberText;
    QColor gridLine;
    QColor searchHighlight;
    QColor selectionFill;
    QColor activeCellFill;
    QColor selectionBorder; // also the fill handle, the copied marker and drop lines
    QColor fillPreviewBorder;
    QColor discontiguousFill;
    QColor discontiguousBorder;
    QColor formulaReferenceFill;
    QColor formulaReferenceBorder;
    QColor filteredHeaderFill;
    QColor selectedHeaderFill;
    QColor hoverFill;
    QColor checkedFill;
    QColor checkedHoveredFill;
    QColor checkedBorder;
    QColor uncheckedFill;
    QColor uncheckedBorder;

    QFont cellFont; // 13 regular
    QFont headerFont; // 12 semibold
    QFont rowNumberFont; // 12 regular
};

} // namespace zavovoz
