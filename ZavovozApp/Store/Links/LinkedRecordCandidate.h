#pragma once
// One row of the linked-record picker: a record of the target table, the name it shows, where it
// sits ("Clients row 12") and whether the cell links it now. A value; copy freely, any thread.

#include <QString>
#include <QUuid>

namespace zavovoz {

struct LinkedRecordCandidate {
    QUuid id;
    QString displayName;
    QString detail;
    bool isSelected = false;

    friend bool operator==(const LinkedRecordCandidate&, const LinkedRecordCandidate&) = default;
};

} // namespace zavovoz
