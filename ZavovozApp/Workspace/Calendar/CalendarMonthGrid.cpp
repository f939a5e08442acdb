/*
 * Turns a month and its events into day cells and places them in seven columns under a painted
 * weekday header. setContent keeps all it is given, so a resize can build the cells again without
 * asking the board. Building fixes the week count and the cell height first, since each cell
 * chooses its pills from that height, and then places and shows the cells.
 */
#include "Workspace/Calendar/CalendarMonthGrid.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QPainter>

namespace zavovoz {

namespace {

// The left edge of grid column `column` of seven over `width`, so the columns share it evenly.
int calendarColumnLeft(int column, int width) { return column * width / 7; }

} // namespace

// Seven columns of 100 make the least width 700. No least height is set, so rows that do not fit
// are clipped.
CalendarMonthGrid::CalendarMonthGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendar-month"));
    setMinimumWidth(7 * CalendarMonthModel::minimumColumnWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Appearance::repaintOnChange(this);
}

void CalendarMonthGrid::setContent(const QDate& month, QMap<QDate, CalendarDayEvents> eventsByDay,
    CalendarDayCell::OpenEvent openEvent, CalendarDayCell::AddRecord addRecord)
{
    m_month = month;
    m_eventsByDay = std::move(eventsByDay);
    m_openEvent = std::move(openEvent);
    m_addRecord = std::move(addRecord);
    m_days = CalendarMonthModel::monthDays(month);
    rebuildCells();
}

// Placeholders have no date and so never match; a day outside the shown month gives null. The
// pointer holds only until the next rebuild.
CalendarDayCell* CalendarMonthGrid::cell(const QDate& day) const
{
    for (CalendarDayCell* cell : m_cells) {
        if (cell->day().date == day)
            return cell;
    }
    return nullptr;
}

void CalendarMonthGrid::rebuildCells()
{
    // Deferred so that a cell whose handler is still running can finish. Until the old cells go,
    // the new ones lie above them because they are created later.
    for (CalendarDayCell* cell : std::as_const(m_cells))
        cell->deleteLater();
    m_cells.clear();
    m_weeks = CalendarMonthModel::weeks(m_days.size());
    m_cellHeight = CalendarMonthModel::cellHeight(height(), m_weeks);
    // Read once for the whole pass, so a rebuild across midnight cannot mark two days.
    const QDate today = QDate::currentDate();
    for (const CalendarMonthDay& day : std::as_const(m_days)) {
        const CalendarDayEvents events = day.date ? m_eventsByDay.value(*day.date) : CalendarDayEvents {};
        auto* cell = new CalendarDayCell(
            day, events, day.date && *day.date == today, m_cellHeight, m_openEvent, m_addRecord, this);
        m_cells.append(cell);
    }
    // Children added to a parent already on screen stay hidden until shown, hence the explicit
    // show; placing them first keeps them from appearing at a wrong spot.
    placeCells();
    for (CalendarDayCell* cell : std::as_const(m_cells))
        cell->show();
    update();
}

void CalendarMonthGrid::placeCells()
{
    for (qsizetype index = 0; index < m_cells.size(); ++index) {
        const int column = int(index % 7);
        const int row = int(index / 7);
        const int left = calendarColumnLeft(column, width());
        // The right edge is the next column's left edge, so rounding leaves no gaps: at width 705
        // the second column runs from 100 to 201.
        const int right = calendarColumnLeft(column + 1, width());
        m_cells.at(index)->setGeometry(
            left, CalendarMonthModel::weekdayHeaderHeight + row * m_cellHeight, right - left, m_cellHeight);
    }
}

void CalendarMonthGrid::resizeEvent(QResizeEvent* event)
{
    // With five weeks, growing from 732 to 736 high leaves the cells at 140, so they are kept and
    // only placed again.
    QWidget::resizeEvent(event);
    // The number of pills a cell shows follows its height.
    if (CalendarMonthModel::cellHeight(height(), m_weeks) != m_cellHeight)
        rebuildCells();
    else
        placeCells();
}

void CalendarMonthGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
    const int header = CalendarMonthModel::weekdayHeaderHeight;
    painter.setFont(DesignTokens::captionMediumFont.font());
    painter.setPen(DesignTokens::textTertiary.resolved());
    const QStringList& names = CalendarMonthModel::weekdays();
    for (int column = 0; column < 7; ++column) {
        // The same column edges as the cells use, so the names stay centred over their days.
        const int left = calendarColumnLeft(column, width());
        const QRect cell(left, 0, calendarColumnLeft(column + 1, width()) - left, header);
        painter.drawText(cell, Qt::AlignCenter, names.at(column));
    }
    painter.fillRect(QRect(0, header - 1, width(), 1), DesignTokens::border.resolved());
}

} // namespace zavovoz
