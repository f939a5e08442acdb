#pragma once
// A failure of the SQLite driver: an engine error with its result code and the engine's own
// message, or a strict column read that met another kind of stored value. The description
// carries the engine's message followed by the code name ("database is locked (SQLITE_BUSY)")
// so that the busy rule can read it.

#include "Support/ZavovozError.h"

#include <exception>

struct sqlite3;

namespace zavovoz {

class DatabaseError : public ZavovozError {
public:
    enum class Kind { engine, typeMismatch };

    // An engine error: result code (primary or extended) and sqlite3_errmsg text.
    static DatabaseError engine(int resultCode, const QString& message);
    // The same for an error `database` raised, noting whether the disk was full.
    static DatabaseError engine(int resultCode, const QString& message, sqlite3* database);
    // A strict read of column `column` expected `expected` and found `found`.
    static DatabaseError typeMismatch(int column, const QString& expected, const QString& found);

    Kind kind() const { return m_kind; }
    int resultCode() const { return m_resultCode; }
    const QString& engineMessage() const { return m_message; }
    // The engine said the disk is full, or its I/O failed for want of room (the system said so,
    // or the file's disk had next to nothing free when it failed).
    bool isDiskFull() const { return m_diskFull; }
    // Whether `failure` is such an engine error.
    static bool isDiskFull(const std::exception& failure);
    static bool isDiskFull(const std::exception_ptr& failure);

    // "SQLITE_BUSY" and the like for the primary code of a result code.
    static QString codeName(int resultCode);

private:
    DatabaseError(Kind kind, int resultCode, QString message, QString description);

    Kind m_kind;
    int m_resultCode;
    QString m_message;
    bool m_diskFull = false;
};

} // namespace zavovoz
