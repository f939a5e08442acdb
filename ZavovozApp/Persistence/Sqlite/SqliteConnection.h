#pragma once
// One open SQLite database file and its connection (RAII: closed on destruction). It may be
// handed from thread to thread but is used by one thread at a time: whoever holds it owns
// it. Every connection has the SQL function zavovoz_fold(text), the Unicode case and
// diacritic fold of TextServices::folded, for LIKE ... ESCAPE filters.

#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Sqlite/SqliteStatement.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

namespace zavovoz {

class SqliteConnection {
public:
    // Opens (creating when missing) the file at `path`; throws DatabaseError.
    static SqliteConnection open(const QString& path);
    // Opens the file at `path` only when it is there; throws DatabaseError otherwise.
    static SqliteConnection openExisting(const QString& path);

    ~SqliteConnection();
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const QString& path() const { return m_path; }

    // One or more statements without bound values.
    void executeScript(const QString& sql);
    // One statement with bound values; gives the number of changed rows.
    qint64 execute(const QString& sql, const QList<SqlValue>& bindings = {});
    SqliteStatement prepare(const QString& sql);
    // Runs a query and hands every row to `onRow`, in order.
    void query(const QString& sql, const QList<SqlValue>& bindings, const std::function<void(const SqliteRow&)>& onRow);
    // Hands the first row, if any, to `onRow`; true when there was one.
    bool queryFirst(
        const QString& sql, const QList<SqlValue>& bindings, const std::function<void(const SqliteRow&)>& onRow);

    sqlite3* handle() const { return m_database; }
    // Gives a connection opened elsewhere the functions every connection here has. No schema
    // object of a file calls them, so any connection can check and write a file without them.
    static void registerFunctions(sqlite3* database);
    // Work run inside every transaction of this connection just before SqliteTransaction
    // commits it (data derived from what the transaction wrote); its failure fails the commit.
    void setBeforeCommit(std::function<void(SqliteConnection&)> work) { m_beforeCommit = std::move(work); }
    void runBeforeCommit();
    // Whether the triggers of the file's schema fire for this connection's statements; a bulk
    // write turns them off while it writes and derives what they note in one pass after it.
    enum class Triggers { enabled, disabled };
    void setTriggers(Triggers triggers);
    // The most values one statement may bind.
    int boundValueLimit() const;
    // Throws DatabaseError, as a foreign key constraint, when a row refers to one that is not
    // there: what enforcing the keys row by row refuses, checked at once over the whole file.
    void checkForeignKeys();
    // Has the system start writing the pages of the file already handed to it out to the disk,
    // without waiting for them, so that a later sync of the file waits for less.
    void startWritingBack() const;

    // The value `workOut` gives (a count that scans an index, say), worked out again only when
    // the file may have changed since it was kept under `key`: a change made through this
    // connection or a commit of another one. `workOut` may throw; nothing is kept then, nor
    // while this connection holds a transaction open.
    qint64 valueWhileUnchanged(const QString& key, const std::function<qint64()>& workOut);

private:
    SqliteConnection(sqlite3* database, QString path)
        : m_database(database)
        , m_path(std::move(path))
    {
    }

    struct FileState {
        qint64 dataVersion = 0;
        qint64 changes = 0;
        bool operator==(const FileState&) const = default;
    };
    struct Kept {
        qint64 value = 0;
        FileState state;
    };
    FileState fileState();

    sqlite3* m_database = nullptr;
    QString m_path;
    QHash<QString, Kept> m_kept;
    std::function<void(SqliteConnection&)> m_beforeCommit;
};

} // namespace zavovoz
