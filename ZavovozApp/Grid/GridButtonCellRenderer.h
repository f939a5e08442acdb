#pragma once
// A button cell: a rounded button holding the column's label, lighter while hovered; while
// its automation is queued or running, a turning spinner beside "Queued" or the label, whose
// text is dimmed. Main thread only.

#include "Grid/GridExternalStateSignature.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

namespace zavovoz {

class GridCellPaintContext;

class GridButtonCellRenderer {
public:
    static constexpr double cornerRadius = 6;
    static constexpr double runningTextOpacity = 0.82;
    static constexpr double spinnerOpacity = 0.9;
    static constexpr double spinnerSweepDegrees = 285;

    // `spinnerPhase` is the spinner's start angle in degrees (clockwise from three o'clock).
    static void drawButtonCell(const GridCellPaintContext& context, const QString& label, bool isHovered,
        std::optional<AutomationButtonRunState> runState, const QRectF& cell, double spinnerPhase);
    static void drawSpinnerLabel(const GridCellPaintContext& context, const QString& text, const QColor& color,
        const QRectF& rect, double spinnerPhase);
    // An arc of 285 degrees from the phase, 2 points wide with round caps, in the text colour.
    static void drawLoadingSpinner(const GridCellPaintContext& context, const QRectF& rect, double spinnerPhase);
};

} // namespace zavovoz
