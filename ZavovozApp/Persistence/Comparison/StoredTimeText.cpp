/*
 * Formats a stored time in UTC, dropping the fraction of a second: 1999 gives
 * 1970-01-01T00:00:01Z.
 */
#include "Persistence/Comparison/StoredTimeText.h"

#include <QDateTime>
#include <QTimeZone>

namespace zavovoz {

QString StoredTimeText::timestampText(qint64 millisecondsSince1970)
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSince1970, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace zavovoz
