#include "Store/Views/CalendarDateReader.h"

#include "Store/Views/StoreCalendar.h"

#include <QTimeZone>

namespace zavovoz {

void CalendarDateReader::begin()
{
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone != m_timeZone) {
        m_kept.clear();
        m_timeZone = zone;
    }
    m_met.clear();
}

std::optional<CalendarDateReader::Reading> CalendarDateReader::read(const QString& text)
{
    if (const auto met = m_met.constFind(text); met != m_met.cend())
        return *met;
    std::optional<Reading> reading;
    if (const auto kept = m_kept.constFind(text); kept != m_kept.cend()) {
        reading = *kept;
    } else {
        // Reading a date, and asking the time zone for its instant, cost more than the rest
        // of an event; records share their days.
        ++m_freshReadCount;
        if (const std::optional<QDateTime> date = StoreCalendar::calendarDate(text))
            reading = Reading { *date, date->toMSecsSinceEpoch() };
    }
    m_met.insert(text, reading);
    return reading;
}

void CalendarDateReader::end()
{
    m_kept.swap(m_met);
    m_met.clear();
}

qint64 CalendarDateReader::freshReadCount() const { return m_freshReadCount; }

} // namespace zavovoz
