#include "Grid/GridLoadingSpinner.h"

#include "Grid/GridStoreReads.h"
#include "Grid/SpreadsheetGridView.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreGridData.h"

#include <QTimer>

#include <cmath>

namespace zavovoz {

namespace {

// The spinner turns a step this often (milliseconds), by this many degrees.
constexpr int spinnerStepMs = 55;
constexpr double stepDegrees = 22;

} // namespace

GridLoadingSpinner::GridLoadingSpinner(SpreadsheetGridView& grid, SpreadsheetStore& store)
    : m_grid(grid)
    , m_store(store)
{
}

void GridLoadingSpinner::start()
{
    if (m_timer)
        return;
    auto* timer = new QTimer(&m_grid);
    timer->setInterval(spinnerStepMs);
    QPointer<SpreadsheetGridView> grid(&m_grid);
    QObject::connect(timer, &QTimer::timeout, &m_grid, [grid] {
        if (grid)
            grid->loadingSpinner().advance();
    });
    m_timer = timer;
    timer->start();
}

void GridLoadingSpinner::stop()
{
    interrupt();
    m_phase = 0;
}

void GridLoadingSpinner::interrupt()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    m_timer = nullptr;
}

void GridLoadingSpinner::advance()
{
    if (GridStoreReads::automationButtonRunStates(m_store.gridData()).isEmpty()) {
        stop();
        return;
    }
    m_phase = std::fmod(m_phase + stepDegrees, 360.0);
    m_grid.updateContent();
}

} // namespace zavovoz
