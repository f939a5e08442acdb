#include "Support/TimeStamps.h"

#include <cmath>

namespace zavovoz {

qint64 TimeStamps::nowMilliseconds() { return QDateTime::currentMSecsSinceEpoch(); }

QDateTime TimeStamps::now() { return QDateTime::currentDateTimeUtc(); }

qint64 TimeStamps::millisecondsFromSeconds(double secondsSince1970)
{
    // std::round rounds halves away from zero.
    return static_cast<qint64>(std::round(secondsSince1970 * 1000.0));
}

qint64 TimeStamps::milliseconds(const QDateTime& time) { return time.toMSecsSinceEpoch(); }

QDateTime TimeStamps::fromMilliseconds(qint64 millisecondsSince1970)
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSince1970, Qt::UTC);
}

double TimeStamps::secondsSinceReferenceDate(const QDateTime& time)
{
    // Subtract in whole milliseconds first so that millisecond fractions survive exactly.
    return static_cast<double>(time.toMSecsSinceEpoch() - 978307200000LL) / 1000.0;
}

QDateTime TimeStamps::fromSecondsSinceReferenceDate(double seconds)
{
    return fromMilliseconds(millisecondsFromSeconds(seconds + referenceDateOffsetSeconds));
}

int TimeStamps::expandTwoDigitYear(int twoDigitYear, int currentYear)
{
    // The window runs from 80 years before the current year to 19 after it.
    const int windowStart = currentYear - 80;
    int year = (windowStart / 100) * 100 + twoDigitYear;
    if (year < windowStart)
        year += 100;
    return year;
}

} // namespace zavovoz
