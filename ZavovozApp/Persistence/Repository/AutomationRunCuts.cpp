// Cutting a project's run history back to its newest rows: once with a recording, where the
// cuts are worked out before anything is written so that rows they would delete are never
// written, or on its own.

#include "Persistence/Repository/AutomationRunStore.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/AutomationRunRowPlan.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/TimeStamps.h"

#include <algorithm>
#include <vector>

namespace zavovoz {

namespace {

const QString countRunsQuery = QStringLiteral("SELECT COUNT(*) FROM automation_runs");

// The stored rows in the cut's order, newest first.
const QString newestRunKeysQuery = QStringLiteral("SELECT started_at, id FROM automation_runs\n"
                                                  "ORDER BY started_at DESC, id DESC\n"
                                                  "LIMIT ?");

const QString deleteAllRunsStatement = QStringLiteral("DELETE FROM automation_runs");

const QString pruneRunsStatement = QStringLiteral("DELETE FROM automation_runs\n"
                                                  "WHERE id NOT IN (\n"
                                                  "    SELECT id FROM automation_runs\n"
                                                  "    ORDER BY started_at DESC, id DESC\n"
                                                  "    LIMIT ?\n"
                                                  ")");

// A row's place in the cut's order: started_at, then id as SQLite compares text (bytes, then
// length). The cut keeps the largest.
struct RunKey {
    qint64 startedAt = 0;
    QByteArrayView id;
};

bool isNewer(const RunKey& a, const RunKey& b)
{
    if (a.startedAt != b.startedAt)
        return a.startedAt > b.startedAt;
    return a.id.compare(b.id) > 0;
}

// What writing the batches one after another, each followed by the cut back, would leave:
// which new rows stay and how many stored rows (the newest, in the cut's order) stay. No value
// when nothing is cut. Stored rows are compared in memory only when their keys are plain (an
// integer time and a text id); otherwise `exact` is false and the caller cuts in SQL.
struct CutPlan {
    std::optional<qint64> storedKept;
    bool exact = true;
};

bool anyWriteCuts(qint64 stored, const std::vector<qsizetype>& rowsPerWrite, qint64 keep, qint64 slack)
{
    qint64 count = stored;
    for (const qsizetype rows : rowsPerWrite) {
        count += rows;
        if (count > keep + slack)
            return true;
    }
    return false;
}

// How many of the newest `keep` rows are stored rows and how many new ones, taking from both
// lists (each newest first) as a merge would.
template <typename StoredIsNewer>
std::pair<size_t, size_t> newestTaken(
    qint64 keep, size_t storedAvailable, size_t newAvailable, StoredIsNewer storedIsNewer)
{
    size_t storedTaken = 0;
    size_t newTaken = 0;
    for (qint64 taken = 0; taken < keep; ++taken) {
        const bool storedNext = storedTaken < storedAvailable;
        const bool newNext = newTaken < newAvailable;
        if (!storedNext && !newNext)
            break;
        if (storedNext && (!newNext || storedIsNewer(storedTaken, newTaken)))
            ++storedTaken;
        else
            ++newTaken;
    }
    return { storedTaken, newTaken };
}

// The cuts worked out from the newest `limit` stored keys. No value when a cut would keep every
// stored row read while more stored rows are left, which only more keys can settle.
std::optional<CutPlan> cutsFromNewestKeys(SqliteConnection& connection, qint64 stored, qint64 limit,
    const std::vector<qsizetype>& rowsPerWrite, AutomationRunStore::RowPlan& plan, qint64 keep, qint64 slack,
    const std::vector<qint64>& startedAtOfRow)
{
    CutPlan cut;
    std::vector<qint64> storedTimes;
    std::vector<QByteArray> storedIDs;
    connection.query(newestRunKeysQuery, { SqlValue(limit) }, [&](const SqliteRow& row) {
        if (row.columnType(0) != SqlValue::Type::integer || row.columnType(1) != SqlValue::Type::text)
            cut.exact = false;
        storedTimes.push_back(row.rawInteger(0));
        storedIDs.push_back(row.rawBytes(1));
    });
    if (!cut.exact)
        return cut;
    const bool allRead = qint64(storedTimes.size()) < limit || limit >= keep + slack;
    const auto storedKey = [&](size_t i) { return RunKey { storedTimes[i], storedIDs[i] }; };
    const auto newKey = [&](size_t row) {
        return RunKey { startedAtOfRow[row], QByteArrayView(plan.ids[row].data(), qsizetype(plan.ids[row].size())) };
    };
    qint64 storedLeft = stored;
    std::vector<size_t> present;
    size_t next = 0;
    for (const qsizetype rows : rowsPerWrite) {
        for (qsizetype i = 0; i < rows; ++i)
            present.push_back(next++);
        if (storedLeft + qint64(present.size()) <= keep + slack)
            continue;
        std::sort(present.begin(), present.end(), [&](size_t a, size_t b) { return isNewer(newKey(a), newKey(b)); });
        // The newest `keep` of the stored rows left and the new rows present.
        const size_t storedAvailable = std::min<size_t>(size_t(storedLeft), storedTimes.size());
        const auto [storedTaken, newTaken] = newestTaken(keep, storedAvailable, present.size(),
            [&](size_t storedRow, size_t newRow) { return isNewer(storedKey(storedRow), newKey(present[newRow])); });
        if (!allRead && storedTaken == storedAvailable && qint64(storedAvailable) < storedLeft)
            return std::nullopt;
        for (size_t i = newTaken; i < present.size(); ++i)
            plan.kept[present[i]] = false;
        present.resize(newTaken);
        storedLeft = qint64(storedTaken);
    }
    cut.storedKept = storedLeft;
    return cut;
}

CutPlan planCuts(SqliteConnection& connection, const std::vector<qsizetype>& rowsPerWrite,
    AutomationRunStore::RowPlan& plan, qint64 keep, qint64 slack, const std::vector<qint64>& startedAtOfRow)
{
    keep = std::max<qint64>(keep, 0);
    slack = std::max<qint64>(slack, 0);
    qint64 stored = 0;
    connection.queryFirst(countRunsQuery, {}, [&](const SqliteRow& row) { stored = RowReaders::rowInt(row, 0); });
    if (!anyWriteCuts(stored, rowsPerWrite, keep, slack))
        return {};
    // A pass mostly writes more new rows than are kept, all newer than the stored ones: the
    // newest stored key alone shows that no stored row stays. Otherwise only the newest
    // keep + slack stored rows can outlive the first cut: beyond that many, the first write cuts.
    const qint64 newest = std::min<qint64>(1, keep + slack);
    if (std::optional<CutPlan> cut
        = cutsFromNewestKeys(connection, stored, newest, rowsPerWrite, plan, keep, slack, startedAtOfRow))
        return *cut;
    plan.kept.assign(plan.kept.size(), true);
    return *cutsFromNewestKeys(connection, stored, keep + slack, rowsPerWrite, plan, keep, slack, startedAtOfRow);
}

// Each write's count of history rows, and the start time of every row in write order.
std::pair<std::vector<qsizetype>, std::vector<qint64>> rowsOfWrites(const QList<QList<AutomationRunStore::Run>>& writes)
{
    std::vector<qsizetype> rowsPerWrite;
    std::vector<qint64> startedAtOfRow;
    for (const QList<AutomationRunStore::Run>& runs : writes) {
        qsizetype rows = 0;
        for (const AutomationRunStore::Run& run : runs) {
            rows += run.results.size();
            startedAtOfRow.insert(
                startedAtOfRow.end(), size_t(run.results.size()), TimeStamps::milliseconds(run.times.startedAt));
        }
        rowsPerWrite.push_back(rows);
    }
    return { std::move(rowsPerWrite), std::move(startedAtOfRow) };
}

// The stored rows that fall out, before the new ones are written, keeping the newest `kept`.
std::optional<QString> cutStoredRows(SqliteConnection& connection, qint64 kept)
{
    try {
        SqliteSavepoint savepoint(connection, "history_cut");
        if (kept == 0)
            connection.execute(deleteAllRunsStatement);
        else
            connection.execute(pruneRunsStatement, { SqlValue(kept) });
        savepoint.release();
    } catch (const std::exception& failure) {
        return ProjectRepository::errorText(failure);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> AutomationRunStore::recordAutomationRunsAndPrune(
    const QList<Run>& runs, const QUuid& projectID, qint64 keep, qint64 slack) const
{
    return recordAutomationRunsAndPrune(QList<QList<Run>> { runs }, projectID, keep, slack);
}

std::optional<QString> AutomationRunStore::recordAutomationRunsAndPrune(
    const QList<QList<Run>>& writes, const QUuid& projectID, qint64 keep, qint64 slack) const
{
    const bool records = std::any_of(writes.cbegin(), writes.cend(), [](const QList<Run>& runs) {
        return std::any_of(runs.cbegin(), runs.cend(), [](const Run& run) { return !run.results.isEmpty(); });
    });
    // On the file's long-lived write connection, under its gate, where the saves write: no
    // connection of its own opened, set up and migrated for every recording.
    std::optional<QString> databasePath;
    try {
        databasePath = m_repository.projectLocation(projectID).dbPath;
    } catch (const std::exception& failure) {
        if (records)
            throw;
        return ProjectRepository::errorText(failure);
    }
    std::optional<QString> outcome;
    try {
        m_repository.writeOnProjectConnection(*databasePath, [&](SqliteConnection& connection) {
            outcome
                = records ? recordAndCut(writes, projectID, keep, slack, connection) : cutOnly(connection, keep, slack);
        });
    } catch (const std::exception& failure) {
        if (records)
            throw;
        return ProjectRepository::errorText(failure);
    }
    return outcome;
}

std::optional<QString> AutomationRunStore::cutOnly(SqliteConnection& connection, qint64 keep, qint64 slack)
{
    try {
        pruneAutomationRuns(connection, keep, slack);
    } catch (const std::exception& failure) {
        return ProjectRepository::errorText(failure);
    }
    return std::nullopt;
}

std::optional<QString> AutomationRunStore::recordAndCut(const QList<QList<Run>>& writes, const QUuid& projectID,
    qint64 keep, qint64 slack, SqliteConnection& database) const
{
    const RowPlan made = RowPlan::made(writes);
    // Plain names, not a structured binding: the transaction's lambda captures them.
    const std::pair<std::vector<qsizetype>, std::vector<qint64>> rows = rowsOfWrites(writes);
    const std::vector<qsizetype>& rowsPerWrite = rows.first;
    const std::vector<qint64>& startedAtOfRow = rows.second;
    return ProjectRepository::withImmediateTransaction(
        database,
        [&](SqliteConnection& connection) -> std::optional<QString> {
            RowPlan plan = made; // fresh for every attempt
            std::optional<QString> cutFailure;
            const CutPlan cut = planCuts(connection, rowsPerWrite, plan, keep, slack, startedAtOfRow);
            if (cut.exact && cut.storedKept) {
                // A failure here cuts nothing, so every row is written.
                cutFailure = cutStoredRows(connection, *cut.storedKept);
                if (cutFailure)
                    plan.kept.assign(plan.kept.size(), true);
            }
            if (cut.exact) {
                writePlannedRows(writes, projectID, plan, connection);
                return cutFailure;
            }
            // Stored keys this side cannot order: each write and its cut as SQL, one by one.
            size_t first = 0;
            for (qsizetype w = 0; w < writes.size(); ++w) {
                RowPlan one;
                one.ids.assign(
                    plan.ids.begin() + qsizetype(first), plan.ids.begin() + qsizetype(first) + rowsPerWrite[size_t(w)]);
                one.kept.assign(one.ids.size(), true);
                first += size_t(rowsPerWrite[size_t(w)]);
                writePlannedRows({ writes[w] }, projectID, one, connection);
                if (cutFailure)
                    continue;
                try {
                    SqliteSavepoint savepoint(connection, "history_cut");
                    pruneAutomationRuns(connection, keep, slack);
                    savepoint.release();
                } catch (const std::exception& failure) {
                    cutFailure = ProjectRepository::errorText(failure);
                }
            }
            return cutFailure;
        },
        m_repository.busyRetryPolicy());
}

void AutomationRunStore::pruneAutomationRuns(const QUuid& projectID, qint64 keep, qint64 slack) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    pruneAutomationRuns(database.connection(), keep, slack);
}

void AutomationRunStore::pruneAutomationRuns(SqliteConnection& connection, qint64 keep, qint64 slack)
{
    qint64 count = 0;
    connection.queryFirst(countRunsQuery, {}, [&](const SqliteRow& row) { count = RowReaders::rowInt(row, 0); });
    const qint64 kept = std::max<qint64>(keep, 0);
    if (count <= kept + std::max<qint64>(slack, 0))
        return;
    connection.execute(pruneRunsStatement, { SqlValue(kept) });
}

} // namespace zavovoz
