#pragma once
// The foreign keys of a whole file checked at once, as PRAGMA foreign_key_check checks them,
// for a connection that wrote without enforcing them row by row. A key of one column is
// checked once for each distinct value its rows hold rather than once for each row: the
// values are read from an index that begins with the column when there is one, or from one
// pass over the table, and each is looked up in the table it refers to. A key of several
// columns, or one that names no parent column, is left to SQLite's own check of its table.
// Runs on the caller's connection and thread, inside its transaction if it has one.

#include <QString>

namespace zavovoz {

class SqliteConnection;

class ForeignKeyCheck {
public:
    ForeignKeyCheck() = delete;

    // True when some row of the file refers to a row that is not there.
    static bool findsStrayReference(SqliteConnection& connection);
};

} // namespace zavovoz
