/*
 * Builds the driver's exceptions and decides whether a failure came from a full disk. The plain
 * engine() composes the text and judges fullness by the result code alone; the overload with a
 * connection calls it and then replaces that verdict with a closer look at the system error and
 * the free space. The isDiskFull() functions later read the stored flag back out of a caught
 * exception, however it was wrapped.
 */
#include "Persistence/Sqlite/DatabaseError.h"

#include <QByteArray>
#include <QException>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace zavovoz {

namespace {

// Less free than this on the file's disk when its I/O failed counts as no room.
constexpr unsigned long long noRoomBytes = 64 * 1024;

bool diskHadNoRoom(int resultCode, sqlite3* database)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff gives 10, SQLITE_IOERR.
    const int primary = resultCode & 0xff;
    if (primary == SQLITE_FULL)
        return true;
    if ((primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) || !database)
        return false;
    const int systemError = sqlite3_system_errno(database);
    if (systemError == ENOSPC || systemError == EDQUOT)
        return true;
    // The free space is weighed only for an I/O error; a failed open counts as full only by its
    // system error. An in-memory or temporary database has no file name, so there is no disk to
    // ask about.
    const char* file = sqlite3_db_filename(database, "main");
    if (primary != SQLITE_IOERR || !file || !*file)
        return false;
    QByteArray folder(file);
    const qsizetype slash = folder.lastIndexOf('/');
    // For "/data/p.db" this gives "/data"; a bare file name gives the current folder.
    folder = slash > 0 ? folder.left(slash) : QByteArray(".");
    struct statvfs disk { };
    if (::statvfs(folder.constData(), &disk) != 0)
        return false;
    // The cast comes first so that the product is computed in the wide type. With 4096-byte
    // fragments, 15 free ones (61440 bytes) count as no room and 16 (65536) do not.
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < noRoomBytes;
}

} // namespace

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
    DatabaseError error(
        Kind::engine, resultCode, text, text + QStringLiteral(" (") + codeName(resultCode) + QLatin1Char(')'));
    error.m_diskFull = (resultCode & 0xff) == SQLITE_FULL;
    return error;
}

DatabaseError DatabaseError::engine(int resultCode, const QString& message, sqlite3* database)
{
    // Must run before the connection is used again, as the system error read from it is that of
    // its latest I/O failure.
    DatabaseError error = engine(resultCode, message);
    error.m_diskFull = diskHadNoRoom(resultCode, database);
    return error;
}

bool DatabaseError::isDiskFull(const std::exception& failure)
{
    // Qt wraps an exception that is not a QException when it carries it out of a concurrent task,
    // so the inner one is judged instead.
    if (const auto* unhandled = dynamic_cast<const QUnhandledException*>(&failure))
        return isDiskFull(unhandled->exception());
    const auto* engine = dynamic_cast<const DatabaseError*>(&failure);
    return engine && engine->isDiskFull();
}

bool DatabaseError::isDiskFull(const std::exception_ptr& failure)
{
    try {
        // A null pointer must not be rethrown; it gives false, as does an exception not derived
        // from std::exception.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return isDiskFull(error);
    } catch (...) {
    }
    return false;
}

DatabaseError DatabaseError::typeMismatch(int column, const QString& expected, const QString& found)
{
    // The two texts are filled in by one arg() call, so a "%3" inside `found` is not taken for a
    // place marker.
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
        // Shows the full code, not its low byte: 283 has the unlisted primary code 27 and gives
        // "SQLITE code 283".
        return QStringLiteral("SQLITE code %1").arg(resultCode);
    }
}

} // namespace zavovoz
