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
    // Chips, badges, buttons and run-state overlays.
    QColor mutedText;
    QColor border; // button outlines, file chips, unchecked boxes at rest
    QColor subtleFill; // buttons at rest, file chips, count badges
    QColor badgeBorder;
    QColor accent;
    QColor accentSoft; // accent at 0.14: linked-record chips and badges
    QColor accentMedium; // accent at 0.36: their outlines
    QColor queuedFill; // accent at 0.07
    QColor runningFill; // accent at 0.1
    QColor alert;
    QColor alertFill; // alert at 0.07

    QFont cellFont; // 13 regular
    QFont headerFont; // 12 semibold
    QFont rowNumberFont; // 12 regular
    QFont chipFont; // 12 medium: chips and run-state overlays
    QFont chipItalicFont; // 12 medium italic: unnamed linked records
    QFont badgeFont; // 11 semibold
};

} // namespace zavovoz
