#include "Persistence/Stored/StoredProjectModel.h"

#include "Persistence/Stored/RecordLinkOrder.h"
#include "Persistence/Stored/StoredColumnForms.h"

#include <algorithm>

namespace zavovoz {

StoredProjectModel::StoredProjectModel(QList<StoredTable> allTables, QList<StoredRecordLink> allLinks)
    : tables(std::move(allTables))
    , links(std::move(allLinks))
{
    for (const StoredTable& table : std::as_const(tables)) {
        tablesByID.insert(table.id, table);
        for (const StoredField& field : table.fields)
            fieldsByID.insert(field.id, field);
        for (const StoredRecord& record : table.records)
            recordsByID.insert(record.id, record);
        if (!table.fields.isEmpty()) {
            QList<StoredField> ordered = table.fields;
            std::stable_sort(ordered.begin(), ordered.end(),
                [](const StoredField& a, const StoredField& b) { return a.orderIndex < b.orderIndex; });
            firstFieldByTableID.insert(table.id, ordered.first());
        }
    }
    for (const StoredRecordLink& link : std::as_const(links)) {
        outgoingLinksByRecordAndField[RecordFieldKey { link.sourceRecordID, link.sourceFieldID }].append(link);
        if (link.inverseFieldID)
            incomingLinksByRecordAndField[RecordFieldKey { link.targetRecordID, *link.inverseFieldID }].append(link);
    }
}

std::optional<StoredRecord> StoredProjectModel::record(const QUuid& id) const
{
    const auto found = recordsByID.constFind(id);
    return found == recordsByID.constEnd() ? std::nullopt : std::optional<StoredRecord>(*found);
}

std::optional<StoredField> StoredProjectModel::field(const QUuid& id) const
{
    const auto found = fieldsByID.constFind(id);
    return found == fieldsByID.constEnd() ? std::nullopt : std::optional<StoredField>(*found);
}

QList<StoredRecordLink> StoredProjectModel::outgoingLinks(const QUuid& recordID, const QUuid& fieldID) const
{
    return outgoingLinksByRecordAndField.value(RecordFieldKey { recordID, fieldID });
}

QList<StoredRecordLink> StoredProjectModel::incomingLinks(const QUuid& recordID, const QUuid& fieldID) const
{
    return incomingLinksByRecordAndField.value(RecordFieldKey { recordID, fieldID });
}

QList<StoredRecord> StoredProjectModel::linkedRecords(const StoredRecord& record, const StoredField& field) const
{
    // Sorts one side's links and maps them to the records on the other side.
    auto resolve = [this](QList<StoredRecordLink> side, auto order, auto otherID) {
        std::stable_sort(side.begin(), side.end(),
            [&](const StoredRecordLink& a, const StoredRecordLink& b) { return order(a, b, recordsByID); });
        QList<StoredRecord> found;
        for (const StoredRecordLink& link : side) {
            const auto other = recordsByID.constFind(otherID(link));
            if (other != recordsByID.constEnd())
                found.append(*other);
        }
        return found;
    };
    QList<StoredRecord> result = resolve(outgoingLinks(record.id, field.id), linkOrderByTarget,
        [](const StoredRecordLink& link) { return link.targetRecordID; });
    result += resolve(incomingLinks(record.id, field.id), linkOrderBySource,
        [](const StoredRecordLink& link) { return link.sourceRecordID; });
    return result;
}

QList<QUuid> StoredProjectModel::orderedTargetIDs(const QUuid& recordID, const QUuid& fieldID) const
{
    const auto record = recordsByID.constFind(recordID);
    const auto field = fieldsByID.constFind(fieldID);
    if (record == recordsByID.constEnd() || field == fieldsByID.constEnd())
        return {};
    QList<QUuid> ids;
    for (const StoredRecord& linked : linkedRecords(*record, *field))
        ids.append(linked.id);
    return ids;
}

std::optional<FieldOptions> StoredProjectModel::fieldOptions(const QUuid& fieldID) const
{
    const auto field = fieldsByID.constFind(fieldID);
    if (field == fieldsByID.constEnd())
        return std::nullopt;
    try {
        return StoredColumnForms::decodeFieldOptions(field->optionsJSON);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString StoredProjectModel::storedValue(const QUuid& recordID, const QUuid& fieldID) const
{
    const auto record = recordsByID.constFind(recordID);
    const auto field = fieldsByID.constFind(fieldID);
    if (record == recordsByID.constEnd() || field == fieldsByID.constEnd())
        return QString();
    return StoredColumnForms::storedCellDisplayText(*record, *field);
}

} // namespace zavovoz
