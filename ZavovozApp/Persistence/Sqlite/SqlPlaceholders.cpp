/*
 * Joins copies of one fixed group; a count of 0 gives an empty text.
 */
#include "Persistence/Sqlite/SqlPlaceholders.h"

namespace zavovoz {

QString SqlPlaceholders::list(qsizetype count) { return repeated(QStringLiteral("?"), count); }

QString SqlPlaceholders::repeated(const QString& group, qsizetype count, const QString& separator)
{
    QString text;
    // Counts one separator too many: list(3) reserves 9 characters and fills 7.
    text.reserve(count * (group.size() + separator.size()));
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        text += group;
    }
    return text;
}

} // namespace zavovoz
