#pragma once
// "SAVEPOINT name" on construction; release() keeps the work; destruction without release()
// rolls back to the savepoint and releases it, so nothing done inside remains. The name is a
// constant of the program. Usable inside or outside a transaction; stack of the owning thread.

namespace zavovoz {

class SqliteConnection;

class SqliteSavepoint {
public:
    SqliteSavepoint(SqliteConnection& connection, const char* name);
    ~SqliteSavepoint();
    SqliteSavepoint(const SqliteSavepoint&) = delete;
    SqliteSavepoint& operator=(const SqliteSavepoint&) = delete;

    void release();

private:
    SqliteConnection& m_connection;
    const char* m_name;
    bool m_finished = false;
};

} // namespace zavovoz
