#include "Persistence/Stored/CellTextConversions.h"

#include "Model/CellValueParser.h"
#include "Support/TextServices.h"

#include <QDate>
#include <QSet>

namespace zavovoz {

std::optional<DateMillisecondRange> CellTextConversions::dateMillisecondRange(QStringView text)
{
    // The cell parser trims; a text with white space around it names no date here.
    if (text.isEmpty() || TextServices::trimmed(text).size() != text.size())
        return std::nullopt;
    const std::optional<QDateTime> parsed = CellValueParser::parseDate(text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    const qint64 start = parsed->toMSecsSinceEpoch();
    // Only the RFC 3339 form carries a "T"; the day patterns name whole local days, which
    // are 23 or 25 hours long across a daylight-saving change.
    if (text.contains(u'T'))
        return DateMillisecondRange { start, start + 1000 };
    const QDateTime next = parsed->toLocalTime().date().addDays(1).startOfDay(Qt::LocalTime);
    const qint64 end = next.isValid() ? next.toMSecsSinceEpoch() : start + 86400000;
    return DateMillisecondRange { start, std::max(start, end) };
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
