#pragma once
// Another program, the stock sqlite3 shell in a process of its own, that holds BEGIN IMMEDIATE
// on a database file from construction until release() (or its end).

#include <QProcess>
#include <QString>

namespace zavovoz::testing {

class HeldByAnotherProgram {
public:
    explicit HeldByAnotherProgram(const QString& path);
    ~HeldByAnotherProgram();
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

    // Whether the program took the lock.
    bool holds() const { return m_holds; }
    // Ends the transaction and waits for the program to end.
    void release();

private:
    QProcess m_shell;
    bool m_holds = false;
};

} // namespace zavovoz::testing
