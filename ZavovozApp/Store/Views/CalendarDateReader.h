#pragma once
// The start date texts of a calendar read into dates, kept from one build of the calendar to
// the next: a build reads only the texts the last one did not meet, and keeps the texts it
// met. A reading depends on the machine's time zone, so all are dropped when it changes.
// Owned by the views area; main thread only.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace zavovoz {

class CalendarDateReader {
public:
    struct Reading {
        QDateTime date; // as StoreCalendar::calendarDate reads the text
        qint64 time = 0; // the date in milliseconds since 1970
    };

    // Starts a build; the last build's readings serve it.
    void begin();
    // The text's reading, none when it names no date.
    std::optional<Reading> read(const QString& text);
    // Ends a build: the readings of the texts it met are kept, the others dropped.
    void end();
    // How many texts were read afresh since this reader was made.
    qint64 freshReadCount() const;

private:
    QHash<QString, std::optional<Reading>> m_kept;
    QHash<QString, std::optional<Reading>> m_met;
    QByteArray m_timeZone;
    qint64 m_freshReadCount = 0;
};

} // namespace zavovoz
