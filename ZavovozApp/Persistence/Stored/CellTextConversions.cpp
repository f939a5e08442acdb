#include "Persistence/Stored/CellTextConversions.h"

#include "Model/ViewRowRules.h"
#include "Support/TextServices.h"

#include <QSet>

namespace zavovoz {

std::optional<DateMillisecondRange> CellTextConversions::dateMillisecondRange(QStringView text)
{
    // The cell parser trims; a text with white space around it names no date here.
    if (text.isEmpty() || TextServices::trimmed(text).size() != text.size())
        return std::nullopt;
    const std::optional<ViewDayRange> range = ViewRowRules::filterDayRange(text);
    if (!range)
        return std::nullopt;
    return DateMillisecondRange { range->start, range->end };
}

QStringList CellTextConversions::selectLabels(QStringView text, SheetColumnType columnType)
{
    QList<QStringView> pieces = text.split(u',');
    if (columnType != SheetColumnType::multiSelect && pieces.size() > 1)
        pieces = pieces.mid(0, 1);
    QStringList labels;
    QSet<QString> seen;
    for (QStringView piece : pieces) {
        const QString label = TextServices::trimmed(piece);
        if (label.isEmpty())
            continue;
        const QString key = TextServices::folded(label);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        labels.append(label);
    }
    return labels;
}

QList<QUuid> CellTextConversions::selectOptionIDs(
    QStringView text, SheetColumnType columnType, const QList<SelectOption>& options)
{
    QList<QUuid> ids;
    for (const QString& label : selectLabels(text, columnType)) {
        const QString key = TextServices::folded(label);
        for (const SelectOption& option : options) {
            if (TextServices::folded(option.label) == key) {
                if (!ids.contains(option.id))
                    ids.append(option.id);
                break;
            }
        }
    }
    return ids;
}

} // namespace zavovoz
