#pragma once
// The events of one local day of a calendar: a stretch of a list of events that it shares, so
// that handing a crowded day to its cell copies no event. Value record; copy freely, any thread.

#include "Store/Views/CalendarEvent.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace zavovoz {

class CalendarDayEvents {
public:
    CalendarDayEvents() = default;
    // The `count` events of `events` from `first`; the list must hold them.
    CalendarDayEvents(QList<CalendarEvent> events, qsizetype first, qsizetype count)
        : m_events(std::move(events))
        , m_first(first)
        , m_count(count)
    {
    }
    explicit CalendarDayEvents(QList<CalendarEvent> events)
        : m_events(std::move(events))
        , m_count(m_events.size())
    {
    }

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const CalendarEvent& at(qsizetype index) const { return m_events.at(m_first + index); }
    const CalendarEvent* begin() const { return m_events.constData() + m_first; }
    const CalendarEvent* end() const { return begin() + m_count; }

    // The same events in the same order, wherever they are kept.
    bool operator==(const CalendarDayEvents& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    QList<CalendarEvent> m_events;
    qsizetype m_first = 0;
    qsizetype m_count = 0;
};

} // namespace zavovoz
