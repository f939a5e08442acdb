#pragma once
// Identifier lists as links, triggers and pickers keep them. Pure functions, any thread.

#include <QList>
#include <QUuid>

namespace zavovoz {

class UuidLists {
public:
    UuidLists() = delete;
    // Each identifier once, at its first place.
    static QList<QUuid> withoutRepeats(const QList<QUuid>& ids);
};

} // namespace zavovoz
