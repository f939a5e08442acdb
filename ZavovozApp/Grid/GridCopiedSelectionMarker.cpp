/*
 * Records the copied range with its sheet, view and clipboard state, then runs a timer that moves
 * the dashes until the clipboard holds something else. Painting asks shownRange, which repeats the
 * clipboard check itself, while advance removes an outdated marker. The marker and its timer are
 * started and ended together.
 */
#include "Grid/GridCopiedSelectionMarker.h"

#include "Grid/GridRenderSnapshot.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Services/Clipboard.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QTimer>

namespace zavovoz {

namespace {

// Integer division gives 66 ms, so the ten dash phases repeat about every 660 ms.
constexpr int stepIntervalMs = 1000 / 15;
constexpr double dashPhases = 10;

} // namespace

GridCopiedSelectionMarker::GridCopiedSelectionMarker(SpreadsheetStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

void GridCopiedSelectionMarker::markCopiedSelection()
{
    const Clipboard& clipboard = m_store.clipboard();
    const CellRange range = m_store.selectedRange();
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    m_marker = Marker { m_store.visibleGrid().selectionCorners(range.start, range.end), sheet.id(),
        sheet.activeViewID(), qint64(clipboard.changeCount()), clipboard.plainText().value_or(QString()) };
    m_dashPhase = 0;
    // A new copy during the animation replaces the marker but keeps the running timer, so steps
    // are not doubled.
    if (m_timer)
        return;
    auto* timer = new QTimer(this);
    timer->setInterval(stepIntervalMs);
    connect(timer, &QTimer::timeout, this, &GridCopiedSelectionMarker::advance);
    m_timer = timer;
    timer->start();
}

bool GridCopiedSelectionMarker::clear()
{
    stopTimer();
    if (!m_marker)
        return false;
    // Emptied before the signal, so a slot that asks for the marker finds none.
    m_marker.reset();
    emit cleared();
    return true;
}

void GridCopiedSelectionMarker::reset()
{
    m_marker.reset();
    stopTimer();
}

bool GridCopiedSelectionMarker::isCurrent(const Marker& marker) const
{
    const Clipboard& clipboard = m_store.clipboard();
    if (qint64(clipboard.changeCount()) == marker.clipboardChangeCount)
        return true;
    // An absent clipboard text never matches, even if copiedText is empty.
    return clipboard.plainText() == marker.copiedText;
}

std::optional<CellRange> GridCopiedSelectionMarker::shownRange(
    const SpreadsheetSheet& sheet, const GridRenderSnapshot& snapshot) const
{
    if (!m_marker)
        return std::nullopt;
    if (m_marker->sheetID != sheet.id() || m_marker->viewID != sheet.activeViewID())
        return std::nullopt;
    // A range outside the snapshot is just not shown; the marker stays for a later snapshot.
    if (!snapshot.displayRange(m_marker->range))
        return std::nullopt;
    // Another copy replaced it: the marker shows no more, before its timer even notices.
    if (!isCurrent(*m_marker))
        return std::nullopt;
    return m_marker->range;
}

void GridCopiedSelectionMarker::advance()
{
    if (!m_marker) {
        stopTimer();
        return;
    }
    if (!isCurrent(*m_marker)) {
        clear();
        return;
    }
    m_dashPhase += 1;
    if (m_dashPhase >= dashPhases)
        m_dashPhase = 0;
    emit advanced(m_marker->range);
}

void GridCopiedSelectionMarker::stopTimer()
{
    if (m_timer) {
        m_timer->stop();
        // advance can get here from the timer's own timeout, so deletion waits for the event loop.
        // Clearing m_timer at once lets a new copy start another timer meanwhile.
        m_timer->deleteLater();
    }
    m_timer = nullptr;
}

} // namespace zavovoz
