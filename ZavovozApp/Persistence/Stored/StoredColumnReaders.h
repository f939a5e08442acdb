#pragma once
// How stored rows read their identifier columns: a required identifier that is not UUID text
// fails with ProjectRepositoryError::projectNotFound; an optional one is absent when NULL or
// not UUID text. Pure functions on the current row.

#include "Persistence/Sqlite/SqliteRow.h"

#include <QUuid>
#include <optional>

namespace zavovoz {

class StoredColumnReaders {
public:
    static QUuid requiredUuid(const SqliteRow& row, int column);
    static std::optional<QUuid> optionalUuid(const SqliteRow& row, int column);
    // Text as stored; NULL and other kinds by the rules of RowReaders::rowString.
    static std::optional<QString> optionalText(const SqliteRow& row, int column);
};

} // namespace zavovoz
