#pragma once
// One table offered in a menu of tables: its identifier and its name as stored, not trimmed.
// A value; copy freely, any thread.

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct LinkedRecordTableOption {
    QUuid id;
    QString name;

    friend bool operator==(const LinkedRecordTableOption&, const LinkedRecordTableOption&) = default;
};

inline size_t qHash(const LinkedRecordTableOption& option, size_t seed = 0) noexcept
{
    return qHashMulti(seed, option.id, option.name);
}

} // namespace zavovoz
