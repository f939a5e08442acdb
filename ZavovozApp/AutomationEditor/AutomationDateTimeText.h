#pragma once
// A moment of the automations' history as people read it: its date as "Dec 18, 2026" and,
// after " at ", its local time in the short form of their language, without seconds whatever
// that form holds (the C locale's has them). Main thread (reads the default locale).

#include <QDateTime>
#include <QString>

namespace zavovoz {

class AutomationDateTimeText {
public:
    static QString dateAtTime(const QDateTime& time);
};

} // namespace zavovoz
