#include "Grid/GridPalette.h"

#include "DesignSystem/DesignTokens.h"

namespace zavovoz {

GridPalette GridPalette::current() { return forScheme(Appearance::instance().colorScheme()); }

GridPalette GridPalette::forScheme(ColorScheme scheme)
{
    const auto resolve = [scheme](const ColorToken& token) { return token.resolve(scheme); };
    const auto blueAt = [&](qreal opacity) { return resolve(DesignTokens::blue.withOpacity(opacity)); };
    GridPalette palette;
    palette.scheme = scheme;
    palette.background = resolve(DesignTokens::appBackground);
    palette.text = resolve(DesignTokens::textPrimary);
    palette.secondaryText = resolve(DesignTokens::textSecondary);
    palette.rowNumberText = resolve(DesignTokens::textTertiary);
    palette.gridLine = resolve(DesignTokens::border);
    palette.searchHighlight = resolve(DesignTokens::yellowHighlight);
    palette.selectionFill = blueAt(0.035);
    palette.activeCellFill = blueAt(0.05);
    palette.selectionBorder = resolve(DesignTokens::blue);
    palette.fillPreviewBorder = blueAt(0.65);
    palette.discontiguousFill = blueAt(0.035);
    palette.discontiguousBorder = blueAt(0.5);
    palette.formulaReferenceFill = resolve(DesignTokens::gold.withOpacity(0.08));
    palette.formulaReferenceBorder = resolve(DesignTokens::gold);
    palette.filteredHeaderFill = resolve(DesignTokens::warmFill);
    palette.selectedHeaderFill = resolve(DesignTokens::neutralFill);
    palette.hoverFill = resolve(DesignTokens::hoverFill);
    palette.checkedFill = resolve(DesignTokens::brandYellow.withOpacity(0.86));
    palette.checkedHoveredFill = resolve(DesignTokens::brandYellow.withOpacity(0.96));
    palette.checkedBorder = resolve(DesignTokens::brandYellowPressed);
    palette.uncheckedFill = resolve(DesignTokens::hoverFill);
    palette.uncheckedBorder = resolve(DesignTokens::textSecondary);
    palette.mutedText = resolve(DesignTokens::textTertiary);
    palette.border = resolve(DesignTokens::borderStrong);
    palette.subtleFill = resolve(DesignTokens::secondaryBackground);
    palette.badgeBorder = resolve(DesignTokens::controlBorder);
    palette.accent = resolve(DesignTokens::blue);
    palette.accentSoft = resolve(DesignTokens::blueSoft);
    palette.accentMedium = resolve(DesignTokens::blueMedium);
    palette.queuedFill = blueAt(0.07);
    palette.runningFill = blueAt(0.1);
    palette.alert = resolve(DesignTokens::coral);
    palette.alertFill = resolve(DesignTokens::coral.withOpacity(0.07));
    palette.cellFont = FontToken { 13, QFont::Normal }.font();
    palette.headerFont = FontToken { 12, QFont::DemiBold }.font();
    palette.rowNumberFont = FontToken { 12, QFont::Normal }.font();
    palette.chipFont = DesignTokens::captionMediumFont.font();
    palette.chipItalicFont = palette.chipFont;
    palette.chipItalicFont.setItalic(true);
    palette.badgeFont = FontToken { 11, QFont::DemiBold }.font();
    return palette;
}

} // namespace zavovoz
