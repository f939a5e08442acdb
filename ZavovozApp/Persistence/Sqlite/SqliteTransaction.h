#pragma once
// "BEGIN IMMEDIATE" on construction (a failure is thrown, nothing to roll back); the
// connection's work before a commit and "COMMIT" by commit(); "ROLLBACK" on destruction unless committed (its own
// failure ignored). Lives on the stack of the thread that holds the connection.

namespace zavovoz {

class SqliteConnection;

class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // Throws the commit's failure; the destructor then rolls back.
    void commit();

private:
    SqliteConnection& m_connection;
    bool m_finished = false;
};

} // namespace zavovoz
