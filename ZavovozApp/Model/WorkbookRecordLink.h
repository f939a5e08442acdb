#pragma once
// One stored link: the records of another table that one record's link field points to.
// Identifiers are not checked against the workbook. A value record; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

namespace zavovoz {

struct WorkbookRecordLink {
    QUuid sourceRecordID; // record that holds the link field
    QUuid sourceFieldID; // the link field of that record's table
    QList<QUuid> targetRecordIDs; // linked records, in link order

    bool operator==(const WorkbookRecordLink&) const = default;

    QJsonObject toJson() const;
    // Strict: all three keys required.
    static WorkbookRecordLink fromJson(const QJsonValue& json);
};

} // namespace zavovoz
