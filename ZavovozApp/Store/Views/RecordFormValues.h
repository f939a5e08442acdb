#pragma once
// What a record form hands to the record write: one text per field by field id, and for link
// fields the linked records by id (their texts are display names and are never written).
// A value; copy freely, any thread.

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct RecordFormValues {
    QHash<QUuid, QString> texts;
    QHash<QUuid, QList<QUuid>> links;
};

} // namespace zavovoz
