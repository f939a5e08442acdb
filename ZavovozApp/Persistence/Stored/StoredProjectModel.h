#pragma once
// A whole project as stored records, with its lookups: tables in stored order (each with
// fields, records with their cells, and views) and every live link, indexed by id and by
// link endpoint. Built once per load; a value on implicitly shared containers, used on the
// loading thread.

#include "Model/FieldOptions.h"
#include "Persistence/RecordLinks/RecordFieldKey.h"
#include "Persistence/Stored/StoredRecordLink.h"
#include "Persistence/Stored/StoredTable.h"

#include <QHash>
#include <QList>
#include <optional>

namespace zavovoz {

struct StoredProjectModel {
    QList<StoredTable> tables;
    QList<StoredRecordLink> links;
    QHash<QUuid, StoredTable> tablesByID;
    QHash<QUuid, StoredField> fieldsByID;
    QHash<QUuid, StoredRecord> recordsByID;
    QHash<QUuid, StoredField> firstFieldByTableID;
    QHash<RecordFieldKey, QList<StoredRecordLink>> outgoingLinksByRecordAndField;
    QHash<RecordFieldKey, QList<StoredRecordLink>> incomingLinksByRecordAndField;

    StoredProjectModel() = default;
    // Builds the six indexes from the two lists.
    StoredProjectModel(QList<StoredTable> tables, QList<StoredRecordLink> links);

    std::optional<StoredRecord> record(const QUuid& id) const;
    std::optional<StoredField> field(const QUuid& id) const;
    QList<StoredRecordLink> outgoingLinks(const QUuid& recordID, const QUuid& fieldID) const;
    QList<StoredRecordLink> incomingLinks(const QUuid& recordID, const QUuid& fieldID) const;
    // Forward targets, then inverse sources, each by link order, the other record's order,
    // then the link id; records the model does not hold are skipped.
    QList<StoredRecord> linkedRecords(const StoredRecord& record, const StoredField& field) const;
    QList<QUuid> orderedTargetIDs(const QUuid& recordID, const QUuid& fieldID) const;
    // Absent for an unknown field or options that do not decode.
    std::optional<FieldOptions> fieldOptions(const QUuid& fieldID) const;
    QString storedValue(const QUuid& recordID, const QUuid& fieldID) const;
};

} // namespace zavovoz
