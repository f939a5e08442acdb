#pragma once
// The text of a stored time (a record's created or updated time) as views compare, sort and
// show it. Any thread.

#include <QString>

namespace zavovoz {

class StoredTimeText {
public:
    StoredTimeText() = delete;

    // The system ISO 8601 form of a stored time: UTC to whole seconds with a trailing Z.
    static QString timestampText(qint64 millisecondsSince1970);
};

} // namespace zavovoz
