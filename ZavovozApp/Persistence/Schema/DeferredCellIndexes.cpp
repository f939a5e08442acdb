#include "Persistence/Schema/DeferredCellIndexes.h"

#include "Persistence/Schema/ProjectSchemaScripts.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"

#include <QThread>
#include <sqlite3.h>

#include <algorithm>

namespace zavovoz {

DeferredCellIndexes::DeferredCellIndexes(SqliteConnection& connection, qint64 rows)
    : m_connection(connection)
{
    expect(rows);
}

DeferredCellIndexes::~DeferredCellIndexes()
{
    if (!m_keysSuspended)
        return;
    try {
        TextSortKeys::resumeAfterBulkWrite(m_connection, TextSortKeys::Rebuild::no);
    } catch (...) {
        // Turning the triggers back on does not fail on an open connection.
    }
}

namespace {

// How many of the written rows may enter an index: its condition, if it has one, names the
// typed copy its rows must hold.
qint64 rowsFor(const ProjectSchemaScripts::IndexStatement& index, const DeferredCellIndexes::Rows& rows)
{
    const qsizetype condition = index.statement.indexOf(QStringLiteral(" WHERE "));
    if (condition < 0)
        return rows.all;
    const QStringView where = QStringView(index.statement).mid(condition);
    if (where.contains(QStringLiteral("typed_date_ms IS NOT NULL")))
        return rows.dated;
    if (where.contains(QStringLiteral("typed_bool IS NOT NULL")))
        return rows.flagged;
    return rows.all;
}

} // namespace

void DeferredCellIndexes::expect(const Rows& rows)
{
    m_expected.all += rows.all;
    m_expected.dated += rows.dated;
    m_expected.flagged += rows.flagged;
    if (m_expected.all < deferralThreshold)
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
    if (m_expected.all * storedRowsPerWrittenRow < *m_storedRows)
        return;
    if (!m_keysSuspended) {
        TextSortKeys::suspendForBulkWrite(m_connection);
        m_keysSuspended = true;
    }
    for (const ProjectSchemaScripts::IndexStatement& index : ProjectSchemaScripts::cellIndexStatements()) {
        // An index few rows enter is kept up to date for them, which costs less than the whole
        // pass over the table that building it takes (a tenth of a second per million rows).
        if (m_settled.contains(index.name) || rowsFor(index, m_expected) < deferralThreshold)
            continue;
        m_settled.append(index.name);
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

void DeferredCellIndexes::rebuild(const std::function<void()>& onBuilt)
{
    if (m_dropped.isEmpty() && !m_keysSuspended)
        return;
    // Each build sorts every cell row's key; SQLite sorts in parallel with helper threads
    // when the connection allows them, which it does only for these builds. It sorts in runs
    // as large as the page cache: a bulk write's wide cache makes one run of hundreds of
    // megabytes, sorted on one thread through memory far larger than the processor's caches
    // (measured on a million cell rows: 5.5 s for one index, against 2.7 s in runs of 2 MiB
    // merged by the helpers). The rows written so far leave the cache first, in one pass.
    // The disk starts on them, and on each index once it is built, while the next is sorted,
    // so that the sync after the commit finds little left to write (650 MB for a million cell
    // rows, which took up to 1.8 s on a busy machine when it was all left to that sync).
    qint64 previousThreads = 0;
    qint64 previousCache = 0;
    m_connection.queryFirst(
        QStringLiteral("PRAGMA threads"), {}, [&](const SqliteRow& row) { previousThreads = row.integer(0); });
    m_connection.queryFirst(
        QStringLiteral("PRAGMA cache_size"), {}, [&](const SqliteRow& row) { previousCache = row.integer(0); });
    const int flushed = sqlite3_db_cacheflush(m_connection.handle());
    // The flush answers its code alone and leaves the connection's message as it was ("not an
    // error" after the statements before it), so the code's own text names the failure.
    if (flushed != SQLITE_OK)
        throw DatabaseError::engine(flushed, QString());
    m_connection.startWritingBack();
    const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, maximumSortThreads);
    m_connection.executeScript(
        QStringLiteral("PRAGMA threads = %1; PRAGMA cache_size = -%2").arg(helpers).arg(sortRunKibibytes));
    const auto restore = [&] {
        m_connection.executeScript(
            QStringLiteral("PRAGMA threads = %1; PRAGMA cache_size = %2").arg(previousThreads).arg(previousCache));
    };
    try {
        for (const QString& statement : std::as_const(m_dropped)) {
            m_connection.executeScript(statement);
            m_connection.startWritingBack();
            if (onBuilt)
                onBuilt();
        }
        // The keys are read from the text index built above, and sorted as an index build is.
        if (m_keysSuspended) {
            TextSortKeys::resumeAfterBulkWrite(m_connection, TextSortKeys::Rebuild::yes);
            m_keysSuspended = false;
            m_connection.startWritingBack();
            if (onBuilt)
                onBuilt();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    m_dropped.clear();
}

} // namespace zavovoz
