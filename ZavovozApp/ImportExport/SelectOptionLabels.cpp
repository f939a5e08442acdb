#include "ImportExport/SelectOptionLabels.h"

#include "Support/TextServices.h"

#include <QSet>

namespace zavovoz {

QStringList SelectOptionLabels::uniqueOptionLabels(const QStringList& labels)
{
    QStringList kept;
    QSet<QString> seen; // case-folded forms of the kept labels
    for (const QString& label : labels) {
        const QString trimmed = TextServices::trimmed(label);
        if (trimmed.isEmpty())
            continue;
        const QString folded = trimmed.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        kept.append(trimmed);
    }
    return kept;
}

} // namespace zavovoz
