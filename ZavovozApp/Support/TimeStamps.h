#pragma once
// Time conversions: stored times are integer milliseconds since 1970; JSON dates are
// floating-point seconds since 2001-01-01T00:00:00Z.

#include <QDateTime>
#include <QtGlobal>

namespace zavovoz {

class TimeStamps {
public:
    static constexpr double referenceDateOffsetSeconds = 978307200.0; // 1970 -> 2001

    static qint64 nowMilliseconds();
    static QDateTime now();

    // Seconds times 1000, rounded to the nearest integer, halves away from zero.
    static qint64 millisecondsFromSeconds(double secondsSince1970);
    static qint64 milliseconds(const QDateTime& time);
    static QDateTime fromMilliseconds(qint64 millisecondsSince1970);

    static double secondsSinceReferenceDate(const QDateTime& time);
    static QDateTime fromSecondsSinceReferenceDate(double seconds);

    // Two-digit years: the century that puts the year within 80 years before and 20 after now.
    static int expandTwoDigitYear(int twoDigitYear, int currentYear);
};

} // namespace zavovoz
