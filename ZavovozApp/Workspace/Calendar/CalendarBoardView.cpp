/*
 * Keeps the month on screen and fills the toolbar, the grid or the setup view from the store's
 * calendar state. Month moves set m_visibleMonth and refresh at once, while store signals pass
 * through scheduleRefresh, which folds a burst into one refresh on the next turn. Clicks in the
 * grid come back through the callbacks given in refresh and end in the record editor callback, so
 * nothing here writes a record itself.
 */
#include "Workspace/Calendar/CalendarBoardView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/NextTurn.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreCalendar.h"
#include "Workspace/Calendar/CalendarMonthGrid.h"
#include "Workspace/Calendar/CalendarMonthModel.h"
#include "Workspace/Calendar/CalendarSetupView.h"
#include "Workspace/Calendar/CalendarToolbar.h"

#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// The hash has no dependable order, so its entries are put in a map, which iterates by field id.
// An empty hash gives an empty map.
QMap<QUuid, QString> calendarInitialValues(const QHash<QUuid, QString>& values)
{
    QMap<QUuid, QString> sorted;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sorted.insert(it.key(), it.value());
    return sorted;
}

} // namespace

CalendarBoardView::CalendarBoardView(SpreadsheetStore& store, OpenRecordEditor openRecordEditor, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_openRecordEditor(std::move(openRecordEditor))
    , m_visibleMonth(CalendarMonthModel::monthStart(QDateTime::currentDateTime()))
{
    setObjectName(QStringLiteral("calendar-board"));
    Appearance::repaintOnChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callbacks are previous month, next month, today and add. Add takes the current date at
    // the moment of the click, whatever month is on screen.
    m_toolbar = new CalendarToolbar(m_store,
        { [this] { moveMonth(-1); }, [this] { moveMonth(1); }, [this] { showToday(); },
            [this] { addRecord(QDate::currentDate()); } },
        this);
    m_divider = new HairlineDivider(this);
    m_grid = new CalendarMonthGrid(this);
    column->addWidget(m_toolbar);
    column->addWidget(m_divider);
    column->addWidget(m_grid, 1);
    for (auto signal : { &SpreadsheetStore::workbookChanged, &SpreadsheetStore::dataRevisionChanged,
             &SpreadsheetStore::viewConfigRevisionChanged })
        connect(&m_store, signal, this, &CalendarBoardView::scheduleRefresh);
    connect(&m_store.calendar().builds(), &BoardStateBuilds::arrived, this, &CalendarBoardView::scheduleRefresh);
    // Drawn directly rather than scheduled, so the board has its content before it is first shown;
    // showEvent counts on this.
    refresh();
}

CalendarSetupView* CalendarBoardView::setupView() const { return m_setup; }

void CalendarBoardView::moveMonth(int months)
{
    m_visibleMonth = CalendarMonthModel::movedMonth(m_visibleMonth, months);
    refresh();
}

void CalendarBoardView::showToday()
{
    m_visibleMonth = CalendarMonthModel::monthStart(QDateTime::currentDateTime());
    refresh();
}

void CalendarBoardView::scheduleRefresh()
{
    // One redraw for a burst of changes, after the change that may have come from our own
    // controls has returned.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    NextTurn::run(this, [this] { refresh(); });
}

void CalendarBoardView::refresh()
{
    // Cleared before the store is read, so a change signalled from here on books another refresh,
    // also when the setup branch returns early.
    m_refreshScheduled = false;
    const CalendarViewState& state = m_store.calendar().calendarViewState();
    const bool needsSetup = state.needsDateField;
    m_toolbar->setVisible(!needsSetup);
    m_divider->setVisible(!needsSetup);
    m_grid->setVisible(!needsSetup);
    if (needsSetup) {
        // Made once and kept over later refreshes while the date field is missing, so a store
        // change does not replace the setup view in use.
        if (!m_setup) {
            m_setup = new CalendarSetupView(m_store, CalendarSetupView::Mode::activeView, {}, {}, this);
            static_cast<QVBoxLayout*>(layout())->addWidget(m_setup, 1);
        }
        m_setup->show();
        return;
    }
    // Deletion waits for the event loop, so setup code still on the stack can finish; the pointer
    // is cleared now, so setupView() gives null at once.
    if (m_setup)
        m_setup->deleteLater();
    m_setup = nullptr;
    const QDate first = m_visibleMonth;
    // The last day itself, not the first of the next month: February 2026 has 28 days, and 27 days
    // after the 1st is the 28th.
    const QDate last = first.addDays(first.daysInMonth() - 1);
    m_toolbar->setContent(state, CalendarMonthModel::monthTitle(m_visibleMonth));
    m_grid->setContent(
        m_visibleMonth, state.eventsByDay(first, last),
        [this](const QUuid& recordID) { m_openRecordEditor(RecordEditorMode::edit(recordID)); },
        [this](const QDate& day) { addRecord(day); });
}

void CalendarBoardView::addRecord(const QDate& day)
{
    // The first moment of the local day, which is not midnight where a clock change skips
    // midnight.
    const QDateTime start = day.startOfDay(QTimeZone::systemTimeZone());
    m_openRecordEditor(
        RecordEditorMode::create(calendarInitialValues(m_store.calendar().calendarRecordInitialValues(start))));
}

void CalendarBoardView::showEvent(QShowEvent* event)
{
    // Runs on each show, not just the first: a board coming back on a month without events moves
    // again.
    QWidget::showEvent(event);
    const CalendarViewState& state = m_store.calendar().calendarViewState();
    // The constructor drew the month already; only a move needs a new drawing.
    if (const std::optional<QDate> month
        = CalendarMonthModel::monthBringingEventsIntoView(state.events, m_visibleMonth)) {
        m_visibleMonth = *month;
        refresh();
    }
}

void CalendarBoardView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
