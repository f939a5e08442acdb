#pragma once
// One table_views row; its JSON columns stay text until the view is built.
// A value; copy freely, any thread.

#include "Persistence/Sqlite/SqliteRow.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredTableView {
    QUuid id;
    QUuid tableID;
    QString name;
    QString viewType;
    double orderIndex = 0;
    std::optional<QString> filtersJSON; // array of StoredFilter
    std::optional<QString> sortsJSON; // array of StoredSort
    std::optional<QString> hiddenFieldIDsJSON; // array of field ids
    std::optional<QString> fieldOrderJSON; // array of field ids, display order
    std::optional<QString> fieldWidthsJSON; // array of StoredFieldWidth
    std::optional<QString> optionsJSON; // StoredViewOptions
    QString searchText;
    qint64 frozenColumnCount = 0;
    double rowDensity = 1;
    bool isDefault = false; // any non-zero integer
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const StoredTableView&) const = default;

    // The seventeen columns of the view query, in that order.
    static StoredTableView fromRow(const SqliteRow& row);
};

} // namespace zavovoz
