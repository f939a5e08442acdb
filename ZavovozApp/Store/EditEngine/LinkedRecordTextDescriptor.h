#pragma once
// One linked-record cell whose typed record names a bulk edit resolves: the edited record and
// link field, the table the field points to, the target field whose text names its records
// and the names as typed (split, trimmed, non-empty). A value; copy freely, any thread.

#include "Model/CellAddress.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct LinkedRecordTextDescriptor {
    CellAddress address;
    QUuid sourceRecordID;
    QUuid sourceFieldID;
    QUuid targetTableID;
    std::optional<QUuid> displayFieldID;
    QList<QString> requestedValues;

    friend bool operator==(const LinkedRecordTextDescriptor&, const LinkedRecordTextDescriptor&) = default;
};

} // namespace zavovoz
