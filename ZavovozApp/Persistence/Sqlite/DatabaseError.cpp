#include "Persistence/Sqlite/DatabaseError.h"

#include <sqlite3.h>

namespace zavovoz {

DatabaseError::DatabaseError(Kind kind, int resultCode, QString message, QString description)
    : ZavovozError(std::move(description))
    , m_kind(kind)
    , m_resultCode(resultCode)
    , m_message(std::move(message))
{
}

DatabaseError DatabaseError::engine(int resultCode, const QString& message)
{
    const QString text = message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(resultCode)) : message;
    return DatabaseError(
        Kind::engine, resultCode, text, text + QStringLiteral(" (") + codeName(resultCode) + QLatin1Char(')'));
}

DatabaseError DatabaseError::typeMismatch(int column, const QString& expected, const QString& found)
{
    const QString message
        = QStringLiteral("datatype mismatch: column %1 holds %2, expected %3").arg(column).arg(found, expected);
    return DatabaseError(Kind::typeMismatch, SQLITE_MISMATCH, message, message + QStringLiteral(" (SQLITE_MISMATCH)"));
}

QString DatabaseError::codeName(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_ERROR:
        return QStringLiteral("SQLITE_ERROR");
    case SQLITE_INTERNAL:
        return QStringLiteral("SQLITE_INTERNAL");
    case SQLITE_PERM:
        return QStringLiteral("SQLITE_PERM");
    case SQLITE_ABORT:
        return QStringLiteral("SQLITE_ABORT");
    case SQLITE_BUSY:
        return QStringLiteral("SQLITE_BUSY");
    case SQLITE_LOCKED:
        return QStringLiteral("SQLITE_LOCKED");
    case SQLITE_NOMEM:
        return QStringLiteral("SQLITE_NOMEM");
    case SQLITE_READONLY:
        return QStringLiteral("SQLITE_READONLY");
    case SQLITE_INTERRUPT:
        return QStringLiteral("SQLITE_INTERRUPT");
    case SQLITE_IOERR:
        return QStringLiteral("SQLITE_IOERR");
    case SQLITE_CORRUPT:
        return QStringLiteral("SQLITE_CORRUPT");
    case SQLITE_FULL:
        return QStringLiteral("SQLITE_FULL");
    case SQLITE_CANTOPEN:
        return QStringLiteral("SQLITE_CANTOPEN");
    case SQLITE_SCHEMA:
        return QStringLiteral("SQLITE_SCHEMA");
    case SQLITE_TOOBIG:
        return QStringLiteral("SQLITE_TOOBIG");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("SQLITE_CONSTRAINT");
    case SQLITE_MISMATCH:
        return QStringLiteral("SQLITE_MISMATCH");
    case SQLITE_MISUSE:
        return QStringLiteral("SQLITE_MISUSE");
    case SQLITE_RANGE:
        return QStringLiteral("SQLITE_RANGE");
    case SQLITE_NOTADB:
        return QStringLiteral("SQLITE_NOTADB");
    default:
        return QStringLiteral("SQLITE code %1").arg(resultCode);
    }
}

} // namespace zavovoz
