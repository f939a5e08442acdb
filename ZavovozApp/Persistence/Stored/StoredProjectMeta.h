#pragma once
// The project_meta row of a project. A value; copy freely, any thread.

#include "Persistence/Sqlite/SqliteRow.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredProjectMeta {
    QUuid id;
    QString name;
    std::optional<QUuid> activeTableID; // absent when NULL or not UUID text

    bool operator==(const StoredProjectMeta&) const = default;

    // Columns id, name, active_table_id.
    static StoredProjectMeta fromRow(const SqliteRow& row);
};

} // namespace zavovoz
