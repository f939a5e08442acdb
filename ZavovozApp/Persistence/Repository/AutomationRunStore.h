#pragma once
// The automation run history of a project file (automation_runs): recording a finished run,
// one row per step result with what the step did to its cell, the automation's last run,
// pruning to the newest rows, and the log read back newest first. The project-id operations
// open their own connection; the connection one runs in the caller's immediate transaction.
// Synchronous on the caller's thread; throws on failure. The repository owns this and must
// outlive it.

#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunResult.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/AutomationRunLogItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QUuid>
#include <optional>

namespace zavovoz {

class AutomationRunReplay;
class ProjectRepository;
class SqliteConnection;
class SqliteRow;

class AutomationRunStore {
public:
    // When a run started and ended; every row of the run carries the three.
    struct RunTimes {
        QDateTime startedAt;
        QDateTime finishedAt;
        qint64 durationMS = 0;
    };

    explicit AutomationRunStore(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    // One row per result, in order, inside the caller's immediate transaction. `running` starts
    // as a copy of `before` and takes the applied update-field and create-record steps;
    // `contexts` (by automation id, empty at first) collects the step outputs that later steps
    // render with. A live automation gets the run's finish time and its last result's status.
    void recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID, const Workbook& before,
        const Workbook& after, Workbook& running, QHash<QUuid, AutomationRunContext>& contexts,
        SqliteConnection& connection, const RunTimes& times) const;
    // The same under the file's write gate, in an immediate transaction of its own (busy rule
    // included): all rows of the run are written or none.
    void recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID, const Workbook& before,
        const Workbook& after, const RunTimes& times) const;

    // One finished run of a batch.
    struct Run {
        QList<AutomationRunResult> results;
        Workbook before;
        Workbook after;
        RunTimes times;
        // The run began where the batch's previous run ended and both only updated fields (the
        // events of one automation pass): its steps are replayed on from where the previous
        // run's replay left off, and `before` and `after` are read only when no run precedes it.
        bool continuesPrevious = false;
    };
    // Several runs of one project in one immediate transaction under the write gate, in order:
    // all rows of all runs or none. Runs without results write nothing; an empty list does not
    // open the file.
    void recordAutomationRuns(const QList<Run>& runs, const QUuid& projectID) const;

    // Cuts the history back to its newest `keep` rows once it holds more than keep + slack.
    void pruneAutomationRuns(const QUuid& projectID, qint64 keep, qint64 slack) const;
    // Several writes of runs, each followed by the cut back to the newest `keep` rows once the
    // history holds more than keep + slack, in one immediate transaction under the write gate:
    // the table ends as writing and cutting them one after another would leave it, but rows the
    // cuts would delete again are never written (nor their steps replayed), the stored rows that
    // fall out go in one DELETE, and each live automation's last run is updated once. A failed
    // recording throws; a failed cut (the file not found or opened included, when there is
    // nothing to record) is given back as its error text, and then every row is stored.
    std::optional<QString> recordAutomationRunsAndPrune(
        const QList<QList<Run>>& writes, const QUuid& projectID, qint64 keep, qint64 slack) const;
    std::optional<QString> recordAutomationRunsAndPrune(
        const QList<Run>& runs, const QUuid& projectID, qint64 keep, qint64 slack) const;
    // Up to `limit` rows, newest first, of the whole project or of one automation (filtered in
    // the query, so a busy project's other runs never crowd it out); none for a limit below 1.
    QList<AutomationRunLogItem> automationRunLog(
        const QUuid& projectID, qint64 limit, const std::optional<QUuid>& automationID = std::nullopt) const;

    // Which rows of a recording are written, their ids made beforehand (AutomationRunRowPlan.h).
    struct RowPlan;

    // {"message": …, "outputs": {…}} with outputs left out when absent.
    static std::optional<QString> encodeActionResult(
        const QString& message, const std::optional<QMap<QString, QString>>& outputs);
    // One row of the log query.
    static AutomationRunLogItem logItemFromRow(const SqliteRow& row);

private:
    // The statements of a recording, prepared once for all its rows.
    struct Statements;
    void recordAutomationRuns(const QList<Run>& runs, const QUuid& projectID, SqliteConnection& connection) const;
    // The rows of the writes as the plan keeps them, and each live automation's last run.
    void writePlannedRows(const QList<QList<Run>>& writes, const QUuid& projectID, const RowPlan& plan,
        SqliteConnection& connection) const;
    static void pruneAutomationRuns(SqliteConnection& connection, qint64 keep, qint64 slack);
    // The two halves of recordAutomationRunsAndPrune on the connection it was given.
    std::optional<QString> recordAndCut(const QList<QList<Run>>& writes, const QUuid& projectID, qint64 keep,
        qint64 slack, SqliteConnection& database) const;
    static std::optional<QString> cutOnly(SqliteConnection& connection, qint64 keep, qint64 slack);
    // One run's rows (`first` is the run's first row in the plan); no automation is updated.
    // False when steps after the last kept row were left unreplayed, which `replayAll` forbids.
    bool recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID, const Workbook& before,
        const Workbook& after, Workbook& running, QHash<QUuid, AutomationRunContext>& contexts, Statements& statements,
        const RunTimes& times, const AutomationRunReplay& replay, const RowPlan& plan, size_t first,
        bool replayAll = false) const;

    const ProjectRepository& m_repository;
};

} // namespace zavovoz
