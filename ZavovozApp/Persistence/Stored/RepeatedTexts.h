#pragma once
// Gives equal texts read for one column of a table one shared string, so that a value the
// column repeats (a status, a category, a small number) costs each cell no text of its own.
// A column whose texts keep differing stops being looked at, so unique data pays little.
// One per column and load; used on the loading thread.

#include <QSet>
#include <QString>

namespace zavovoz {

class RepeatedTexts {
public:
    // The text given, or an equal one seen before (sharing its data).
    QString share(QString text);

private:
    QSet<QString> m_seen;
    qsizetype m_looked = 0;
    qsizetype m_found = 0;
    bool m_stopped = false;
};

} // namespace zavovoz
