#pragma once
// The spinner drawn in the button cells of running automations: a timer turns its phase while
// the store reports a running button automation, and stops (phase back to 0) once none runs.
// Owned by the grid view, which must outlive it; main thread only.

#include <QPointer>

class QTimer;

namespace zavovoz {

class SpreadsheetGridView;
class SpreadsheetStore;

class GridLoadingSpinner {
public:
    GridLoadingSpinner(SpreadsheetGridView& grid, SpreadsheetStore& store);

    // Starts the timer unless one runs.
    void start();
    // Stops the timer and zeroes the phase.
    void stop();
    // Stops the timer and keeps the phase, for a grid that resets.
    void interrupt();
    // One turn, or the stop when no button automation runs any more.
    void advance();
    bool isRunning() const { return !m_timer.isNull(); }
    // In degrees, 0 up to 360.
    double phase() const { return m_phase; }

private:
    SpreadsheetGridView& m_grid;
    SpreadsheetStore& m_store;
    QPointer<QTimer> m_timer;
    double m_phase = 0;
};

} // namespace zavovoz
