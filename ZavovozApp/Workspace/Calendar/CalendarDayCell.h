#pragma once
// One slot of the calendar board's month grid: the day number (a circle marks today), an add
// button while the pointer is over the cell, as many event pills as the cell height allows,
// a "more" line counting the rest, and empty space that adds a record on the day. A
// placeholder shows nothing and takes no clicks. Owned by the month grid; main thread.

#include "Store/Views/CalendarDayEvents.h"
#include "Workspace/Calendar/CalendarMonthModel.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace zavovoz {

class CalendarEventPill;
class SheetButton;

class CalendarDayCell : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QUuid&)>;
    using AddRecord = std::function<void(const QDate&)>;

    CalendarDayCell(const CalendarMonthDay& day, const CalendarDayEvents& events, bool isToday, int cellHeight,
        OpenEvent openEvent, AddRecord addRecord, QWidget* parent);

    const CalendarMonthDay& day() const { return m_day; }
    const QList<CalendarEventPill*>& pills() const { return m_pills; }
    // The events the "more" line counts; 0 when it is not shown.
    qsizetype overflowCount() const { return m_overflow; }
    QString overflowToolTip() const;
    SheetButton* addButton() const { return m_addButton; }
    bool isHovered() const { return m_hovered; }
    QRect dayNumberRect() const;
    QRect overflowRect() const;
    // Where empty space begins, below the last pill or "more" line.
    int fillerTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHovered(bool hovered);
    void placeChildren();

    CalendarMonthDay m_day;
    CalendarDayEvents m_events;
    bool m_isToday;
    int m_cellHeight;
    AddRecord m_addRecord;
    QList<CalendarEventPill*> m_pills;
    qsizetype m_overflow = 0;
    SheetButton* m_addButton = nullptr;
    bool m_hovered = false;
};

} // namespace zavovoz
