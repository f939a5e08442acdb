#pragma once
// One field offered in a menu of fields: its identifier, its display name and its type.
// A value; copy freely, any thread.

#include "Model/SheetColumnType.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct LinkedRecordFieldOption {
    QUuid id;
    QString name;
    SheetColumnType type = SheetColumnType::text;

    friend bool operator==(const LinkedRecordFieldOption&, const LinkedRecordFieldOption&) = default;
};

inline size_t qHash(const LinkedRecordFieldOption& option, size_t seed = 0) noexcept
{
    return qHashMulti(seed, option.id, option.name, rawValue(option.type));
}

} // namespace zavovoz
