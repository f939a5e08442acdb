#pragma once
// An opened project file with one connection whose pragmas are set and whose schema is
// current. Closing happens when it is released. Held by one caller, for one operation, on
// one thread at a time.

#include "Persistence/Sqlite/SqliteConnection.h"

#include <QString>

namespace zavovoz {

class ProjectDatabase {
public:
    ProjectDatabase(QString path, SqliteConnection connection)
        : m_path(std::move(path))
        , m_connection(std::move(connection))
    {
    }

    const QString& path() const { return m_path; }
    SqliteConnection& connection() { return m_connection; }

private:
    QString m_path;
    SqliteConnection m_connection;
};

} // namespace zavovoz
