/*
 * Answers lookups in both directions from one of two forms: places, which win when set, or else
 * the records. With neither, the order is empty.
 */
#include "Persistence/Window/HeldTableRecordOrder.h"

#include <algorithm>

namespace zavovoz {

qsizetype HeldTableRecordOrder::size() const
{
    if (places)
        return qsizetype(places->size());
    return records ? records->records.size() : 0;
}

std::optional<QUuid> HeldTableRecordOrder::recordAt(qsizetype position) const
{
    if (position < 0 || position >= size())
        return std::nullopt;
    // A position below size() without places means records is set, so it can be dereferenced.
    if (!places)
        return records->records.at(position).id;
    const qint32 place = (*places)[size_t(position)];
    // A place outside recordIDs gives none, although size() still counts its position.
    return place >= 0 && place < recordIDs.size() ? std::optional<QUuid>(recordIDs.at(place)) : std::nullopt;
}

std::optional<qsizetype> HeldTableRecordOrder::positionOf(const QUuid& recordID) const
{
    if (places) {
        // The record's own place is found once; the order is then searched for a number.
        const qsizetype place = recordIDs.indexOf(recordID);
        if (place < 0)
            return std::nullopt;
        // With recordIDs A, B, C and places 2, 0, record C has place 2 and so position 0; B has
        // place 1, which is not listed, and gives none.
        const auto found = std::find(places->cbegin(), places->cend(), qint32(place));
        return found != places->cend() ? std::optional<qsizetype>(found - places->cbegin()) : std::nullopt;
    }
    if (!records)
        return std::nullopt;
    for (qsizetype position = 0; position < records->records.size(); ++position)
        if (records->records.at(position).id == recordID)
            return position;
    return std::nullopt;
}

} // namespace zavovoz
