#pragma once
// The editable state of the linked-record field setup of one column of the active table: the
// header, the target table and its display field, the multiplicity, the inverse field the link
// already has, and whether (and under which name) a reverse field is wanted in the target.
// A value; copy freely, any thread.

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct LinkedRecordFieldSetup {
    qint64 column = 1; // 1-based
    QString fieldName; // blank: "Linked record" when applied
    QUuid targetTableID;
    QUuid displayFieldID;
    bool allowsMultiple = true;
    std::optional<QUuid> inverseFieldID;
    bool createsReverseField = true;
    QString reverseFieldName; // blank: the default reverse name

    friend bool operator==(const LinkedRecordFieldSetup&, const LinkedRecordFieldSetup&) = default;
};

} // namespace zavovoz
