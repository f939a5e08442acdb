#pragma once
// One cell named by its record and its field. Compared and hashed by both.
// A value; copy freely, any thread.

#include <QHashFunctions>
#include <QUuid>

namespace zavovoz {

struct TableCellKey {
    QUuid recordID;
    QUuid fieldID;

    friend bool operator==(const TableCellKey&, const TableCellKey&) = default;
};

inline size_t qHash(const TableCellKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.recordID, key.fieldID);
}

} // namespace zavovoz
