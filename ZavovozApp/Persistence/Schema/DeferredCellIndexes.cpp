#include "Persistence/Schema/DeferredCellIndexes.h"

#include "Persistence/Schema/ProjectSchemaScripts.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"

#include <QThread>

#include <algorithm>

namespace zavovoz {

DeferredCellIndexes::DeferredCellIndexes(SqliteConnection& connection, qint64 rows)
    : m_connection(connection)
{
    expect(rows);
}

void DeferredCellIndexes::expect(qint64 rows)
{
    m_expected += rows;
    if (m_decided || m_expected < deferralThreshold)
        return;
    // Rebuilding costs a pass over every stored row, keeping the indexes a few B-tree steps per
    // written row: measured on a million cell rows, writing ten thousand with the indexes in
    // place took a fourteenth of the time of building them again. The rows must be a fair
    // share of the table's before a rebuild pays.
    if (!m_storedRows) {
        m_storedRows = 0;
        m_connection.queryFirst(QStringLiteral("SELECT COUNT(*) FROM cells"), {},
            [&](const SqliteRow& row) { m_storedRows = row.integer(0); });
    }
    if (m_expected * storedRowsPerWrittenRow < *m_storedRows)
        return;
    m_decided = true;
    for (const ProjectSchemaScripts::IndexStatement& index : ProjectSchemaScripts::cellIndexStatements()) {
        const QString expected = ProjectSchemaScripts::storedForm(index);
        QString stored;
        m_connection.queryFirst(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"),
            { SqlValue(index.name) }, [&](const SqliteRow& row) { stored = row.text(0); });
        if (stored != expected)
            continue;
        // The name is the schema's own constant, never data.
        m_connection.executeScript(QStringLiteral("DROP INDEX ") + index.name);
        m_dropped.append(index.statement);
    }
}

void DeferredCellIndexes::rebuild()
{
    if (m_dropped.isEmpty())
        return;
    // Each build sorts every cell row's key; SQLite sorts in parallel with helper threads
    // when the connection allows them, which it does only for these builds.
    qint64 previousThreads = 0;
    m_connection.queryFirst(
        QStringLiteral("PRAGMA threads"), {}, [&](const SqliteRow& row) { previousThreads = row.integer(0); });
    const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, maximumSortThreads);
    m_connection.executeScript(QStringLiteral("PRAGMA threads = %1").arg(helpers));
    try {
        for (const QString& statement : std::as_const(m_dropped))
            m_connection.executeScript(statement);
    } catch (...) {
        m_connection.executeScript(QStringLiteral("PRAGMA threads = %1").arg(previousThreads));
        throw;
    }
    m_connection.executeScript(QStringLiteral("PRAGMA threads = %1").arg(previousThreads));
    m_dropped.clear();
}

} // namespace zavovoz
