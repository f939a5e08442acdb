#pragma once
// The month area of the calendar board: the weekday header and one day cell per slot of the
// month, seven columns sharing the width (at least 100 points each) and rows as high as the
// area allows (at least 56 points, clipped when the area is lower). Cells are made again when
// the content or the cell height changes. Owned by the board; main thread.

#include "Store/Views/CalendarDayEvents.h"
#include "Workspace/Calendar/CalendarDayCell.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QWidget>

namespace zavovoz {

class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit CalendarMonthGrid(QWidget* parent);

    // The month shown, its events by local day, and what a cell's actions do.
    void setContent(const QDate& month, QMap<QDate, CalendarDayEvents> eventsByDay,
        CalendarDayCell::OpenEvent openEvent, CalendarDayCell::AddRecord addRecord);

    const QList<CalendarDayCell*>& cells() const { return m_cells; }
    CalendarDayCell* cell(const QDate& day) const;
    int cellHeight() const { return m_cellHeight; }
    int weeks() const { return m_weeks; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildCells();
    void placeCells();

    QDate m_month;
    QMap<QDate, CalendarDayEvents> m_eventsByDay;
    CalendarDayCell::OpenEvent m_openEvent;
    CalendarDayCell::AddRecord m_addRecord;
    QList<CalendarMonthDay> m_days;
    QList<CalendarDayCell*> m_cells;
    int m_cellHeight = 0;
    int m_weeks = 1;
};

} // namespace zavovoz
