// The run history of a project's automations: automation_runs rows appended after a run and
// the history cut back to its newest rows, each under the project file's write gate.

#include "Persistence/Repository/AutomationRunStore.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

const char* const automationExistsQuery = "SELECT 1 FROM automations WHERE id = ? AND deleted_at IS NULL";

const char* const insertRunStatement
    = "INSERT INTO automation_runs (\n"
      "    id, automation_id, automation_name, status, started_at, finished_at, duration_ms,\n"
      "    trigger_kind, trigger_table_id, trigger_field_id, trigger_record_id,\n"
      "    action_kind, target_table_id, target_record_id, target_field_id,\n"
      "    rendered_value, old_raw_value, old_computed_value, new_raw_value, new_computed_value,\n"
      "    trigger_context_json, action_result_json, error_message\n"
      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

const char* const updateAutomationStatement = "UPDATE automations\n"
                                              "SET last_run_at = ?, last_run_status = ?, updated_at = ?\n"
                                              "WHERE id = ?";

const char* const countRunsQuery = "SELECT COUNT(*) FROM automation_runs";

const char* const pruneRunsStatement = "DELETE FROM automation_runs\n"
                                       "WHERE id NOT IN (\n"
                                       "    SELECT id FROM automation_runs\n"
                                       "    ORDER BY started_at DESC, id DESC\n"
                                       "    LIMIT ?\n"
                                       ")";

SqlValue optionalTime(const std::optional<QDateTime>& time)
{
    return time ? SqlValue(TimeStamps::milliseconds(*time)) : SqlValue::null();
}

void appendRun(const AutomationRunLogItem& run, SqliteConnection& connection)
{
    const bool live = run.automationID
        && connection.queryFirst(QString::fromLatin1(automationExistsQuery),
            { SqlValue(UuidText::format(*run.automationID)) }, [](const SqliteRow&) {});
    const SqlValue automationID = live ? SqlValue(UuidText::format(*run.automationID)) : SqlValue::null();
    connection.execute(QString::fromLatin1(insertRunStatement),
        { SqlValue(UuidText::format(run.id)), automationID, SqlValue(run.automationName), SqlValue(run.status),
            SqlValue(TimeStamps::milliseconds(run.startedAt)), optionalTime(run.finishedAt),
            SqlValue::optionalInteger(run.durationMS), SqlValue(run.triggerKind),
            SqlValue::optionalUuid(run.triggerTableID), SqlValue::optionalUuid(run.triggerFieldID),
            SqlValue::optionalUuid(run.triggerRecordID), SqlValue(run.actionKind),
            SqlValue::optionalUuid(run.targetTableID), SqlValue::optionalUuid(run.targetRecordID),
            SqlValue::optionalUuid(run.targetFieldID), SqlValue::optionalText(run.renderedValue),
            SqlValue::optionalText(run.oldRawValue), SqlValue::optionalText(run.oldComputedValue),
            SqlValue::optionalText(run.newRawValue), SqlValue::optionalText(run.newComputedValue),
            SqlValue(run.triggerContextJSON), SqlValue(run.actionResultJSON),
            SqlValue::optionalText(run.errorMessage) });
    if (live) {
        const SqlValue finishedAt = optionalTime(run.finishedAt);
        connection.execute(QString::fromLatin1(updateAutomationStatement),
            { finishedAt, SqlValue(run.status), finishedAt, automationID });
    }
}

} // namespace

void AutomationRunStore::appendAutomationRuns(const QUuid& projectID, const QList<AutomationRunLogItem>& runs) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    ProjectRepository::withImmediateTransaction(
        database.connection(),
        [&](SqliteConnection& connection) {
            for (const AutomationRunLogItem& run : runs)
                appendRun(run, connection);
        },
        m_repository.busyRetryPolicy());
}

void AutomationRunStore::pruneAutomationRuns(const QUuid& projectID, qint64 keep, qint64 slack) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    SqliteConnection& connection = database.connection();
    qint64 count = 0;
    connection.queryFirst(
        QString::fromLatin1(countRunsQuery), {}, [&](const SqliteRow& row) { count = row.integer(0); });
    const qint64 kept = std::max<qint64>(keep, 0);
    if (count <= kept + std::max<qint64>(slack, 0))
        return;
    connection.execute(QString::fromLatin1(pruneRunsStatement), { SqlValue(kept) });
}

} // namespace zavovoz
