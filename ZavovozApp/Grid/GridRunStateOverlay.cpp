#include "Grid/GridRunStateOverlay.h"

#include "Grid/GridCellPaintContext.h"

#include <QPainter>

namespace zavovoz {

namespace {

GridRunStateOverlay::Look waiting(const QString& text, const QColor& fill, const GridPalette& palette)
{
    return { text, fill, palette.mutedText };
}

GridRunStateOverlay::Look needsAttention(const QString& text, const GridPalette& palette)
{
    return { text, palette.alertFill, palette.alert };
}

} // namespace

std::optional<GridRunStateOverlay::Look> GridRunStateOverlay::aiCellLook(
    const AICellRunState& state, const GridPalette& palette)
{
    switch (state.phase) {
    case CellRunPhase::queued:
        return waiting(QStringLiteral("Queued Local AI..."), palette.queuedFill, palette);
    case CellRunPhase::running:
        return waiting(QStringLiteral("Running Local AI..."), palette.runningFill, palette);
    case CellRunPhase::stale:
        return needsAttention(QStringLiteral("Local AI needs rerun"), palette);
    case CellRunPhase::cancelled:
        return needsAttention(QStringLiteral("Local AI cancelled"), palette);
    case CellRunPhase::failed:
        return needsAttention(QStringLiteral("Local AI failed"), palette);
    case CellRunPhase::idle:
    case CellRunPhase::done:
        break;
    }
    return std::nullopt;
}

std::optional<GridRunStateOverlay::Look> GridRunStateOverlay::checkURLCellLook(
    const CheckURLCellRunState& state, const GridPalette& palette)
{
    switch (state.phase) {
    case CellRunPhase::queued:
        return waiting(QStringLiteral("Checking URL..."), palette.queuedFill, palette);
    case CellRunPhase::running:
        return waiting(QStringLiteral("Checking URL..."), palette.runningFill, palette);
    case CellRunPhase::stale:
        return needsAttention(QStringLiteral("CHECKURL needs rerun"), palette);
    case CellRunPhase::cancelled:
        return needsAttention(QStringLiteral("CHECKURL cancelled"), palette);
    // A failed check has no overlay: the cell shows what it holds.
    case CellRunPhase::failed:
    case CellRunPhase::idle:
    case CellRunPhase::done:
        break;
    }
    return std::nullopt;
}

bool GridRunStateOverlay::drawAICellState(
    const GridCellPaintContext& context, const AICellRunState& state, const QRectF& cell)
{
    return draw(context, aiCellLook(state, context.palette()), cell);
}

bool GridRunStateOverlay::drawCheckURLCellState(
    const GridCellPaintContext& context, const CheckURLCellRunState& state, const QRectF& cell)
{
    return draw(context, checkURLCellLook(state, context.palette()), cell);
}

bool GridRunStateOverlay::draw(const GridCellPaintContext& context, const std::optional<Look>& look, const QRectF& cell)
{
    if (!look)
        return false;
    context.painter().fillRect(cell.adjusted(1, 1, -1, -1), look->fill);
    context.drawLine(GridTextCache::Role::chip, look->text, cell.adjusted(8, 6, -8, -6), look->textColor);
    return true;
}

} // namespace zavovoz
