#pragma once
// The editable state of the lookup field setup of one column of the active table: the header,
// the link field of the same table to follow and the field of its target table to show.
// A value; copy freely, any thread.

#include <QString>
#include <QUuid>

namespace zavovoz {

struct LookupFieldSetup {
    qint64 column = 1; // 1-based
    QString fieldName; // blank: "Lookup" when applied
    QUuid linkedFieldID;
    QUuid targetFieldID;

    friend bool operator==(const LookupFieldSetup&, const LookupFieldSetup&) = default;
};

} // namespace zavovoz
