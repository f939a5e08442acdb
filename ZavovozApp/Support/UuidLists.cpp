#include "Support/UuidLists.h"

#include <QSet>

namespace zavovoz {

QList<QUuid> UuidLists::withoutRepeats(const QList<QUuid>& ids)
{
    QList<QUuid> kept;
    QSet<QUuid> seen;
    for (const QUuid& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            kept.append(id);
        }
    }
    return kept;
}

} // namespace zavovoz
