#pragma once
// One cell value to store: the record, the field and the new raw text (a blank text clears
// the cell). Compared and hashed by all three. A value; copy freely, any thread.

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct TableCellValueWrite {
    QUuid recordID;
    QUuid fieldID;
    QString rawValue;

    friend bool operator==(const TableCellValueWrite&, const TableCellValueWrite&) = default;
};

inline size_t qHash(const TableCellValueWrite& write, size_t seed = 0) noexcept
{
    return qHashMulti(seed, write.recordID, write.fieldID, write.rawValue);
}

} // namespace zavovoz
