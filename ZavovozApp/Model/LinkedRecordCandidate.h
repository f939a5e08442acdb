#pragma once
// One row of the linked-record picker: a record of the target table, its display text, a
// secondary text, and whether the cell links it now. A value; copy freely, any thread.

#include <QHashFunctions>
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

inline size_t qHash(const LinkedRecordCandidate& candidate, size_t seed = 0) noexcept
{
    return qHashMulti(seed, candidate.id, candidate.displayName, candidate.detail, candidate.isSelected);
}

} // namespace zavovoz
