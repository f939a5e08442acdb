// The run history of a project's automations. Every value is bound; the two JSON columns are
// written with their members in a fixed order.

#include "Persistence/Repository/AutomationRunStore.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/AutomationRunReplay.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <array>

namespace zavovoz {

namespace {

const QString automationExistsQuery = QStringLiteral("SELECT 1 FROM automations WHERE id = ? AND deleted_at IS NULL");

const QString insertRunStatement
    = QStringLiteral("INSERT INTO automation_runs (\n"
                     "    id, automation_id, automation_name, status, started_at, finished_at, duration_ms,\n"
                     "    trigger_kind, trigger_table_id, trigger_field_id, trigger_record_id,\n"
                     "    action_kind, target_table_id, target_record_id, target_field_id,\n"
                     "    rendered_value, old_raw_value, old_computed_value, new_raw_value, new_computed_value,\n"
                     "    trigger_context_json, action_result_json, error_message\n"
                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

const QString updateAutomationStatement = QStringLiteral("UPDATE automations\n"
                                                         "SET last_run_at = ?, last_run_status = ?, updated_at = ?\n"
                                                         "WHERE id = ?");

const QString countRunsQuery = QStringLiteral("SELECT COUNT(*) FROM automation_runs");

const QString pruneRunsStatement = QStringLiteral("DELETE FROM automation_runs\n"
                                                  "WHERE id NOT IN (\n"
                                                  "    SELECT id FROM automation_runs\n"
                                                  "    ORDER BY started_at DESC, id DESC\n"
                                                  "    LIMIT ?\n"
                                                  ")");

const QString runLogColumns
    = QStringLiteral("SELECT id, automation_id, automation_name, status, started_at, finished_at, duration_ms,\n"
                     "       trigger_kind, trigger_table_id, trigger_field_id, trigger_record_id,\n"
                     "       action_kind, target_table_id, target_record_id, target_field_id,\n"
                     "       rendered_value, old_raw_value, old_computed_value, new_raw_value, new_computed_value,\n"
                     "       error_message\n"
                     "FROM automation_runs\n");

const QString runLogQuery = runLogColumns + QStringLiteral("ORDER BY started_at DESC\nLIMIT ?");

const QString automationRunLogQuery
    = runLogColumns + QStringLiteral("WHERE automation_id = ?\nORDER BY started_at DESC\nLIMIT ?");

// One JSON value as compact text, from the JSON writer.
QString jsonText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A JSON string. One with nothing to escape is quoted as it is (what the JSON writer gives
// for it): a history write makes several per row.
QString jsonText(const QString& text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() < 0x20 || c == u'"' || c == u'\\' || c.isSurrogate(); });
    if (!plain)
        return jsonText(QJsonValue(text));
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    quoted += text;
    quoted += u'"';
    return quoted;
}

// Members in the order they are added (a Qt JSON object would sort them); absent optional
// members are left out. Written straight into one text: a history write makes two per row.
class OrderedJsonObject {
public:
    OrderedJsonObject() { m_text.reserve(160); }
    void addValue(const char* key, const QJsonValue& value) { addRaw(key, jsonText(value)); }
    void addString(const char* key, const QString& value) { addRaw(key, jsonText(value)); }
    void addRaw(const char* key, QStringView json)
    {
        // The keys are plain ASCII names: quoted as the JSON writer quotes them.
        startMember();
        m_text += u'"';
        m_text += QLatin1StringView(key);
        m_text += QLatin1StringView("\":");
        m_text += json;
    }
    void addRaw(const QString& key, QStringView json)
    {
        startMember();
        m_text += jsonText(key);
        m_text += u':';
        m_text += json;
    }
    void addID(const char* key, const std::optional<QUuid>& id)
    {
        if (!id)
            return;
        // Upper-case hex digits and dashes: nothing to escape.
        const std::array<char, 36> digits = UuidText::formatBytes(*id);
        QString quoted;
        quoted.reserve(38);
        quoted += u'"';
        quoted += QLatin1StringView(digits.data(), qsizetype(digits.size()));
        quoted += u'"';
        addRaw(key, quoted);
    }
    void addText(const char* key, const std::optional<QString>& text)
    {
        if (text)
            addString(key, *text);
    }
    void addInteger(const char* key, qint64 value) { addRaw(key, QString::number(value)); }
    QString text() const { return m_text.isEmpty() ? QStringLiteral("{}") : m_text + u'}'; }

private:
    void startMember() { m_text += m_text.isEmpty() ? u'{' : u','; }

    QString m_text;
};

// The JSON of the run's trigger context; dates as seconds since 2001 like every automation JSON.
QString triggerContextJSON(
    const QUuid& projectID, const AutomationRunTrigger& trigger, const std::optional<qint64>& rowOffset)
{
    OrderedJsonObject object;
    object.addID("projectID", projectID);
    object.addString("eventKind", rawValue(trigger.eventKind));
    object.addID("sourceAutomationID", trigger.sourceAutomationID);
    object.addText("oldValue", trigger.oldValue);
    object.addText("newValue", trigger.newValue);
    object.addID("scheduleID", trigger.scheduleID);
    object.addID("jobID", trigger.jobID);
    if (trigger.scheduledFor)
        object.addValue("scheduledFor", TimeStamps::secondsSinceReferenceDate(*trigger.scheduledFor));
    if (rowOffset)
        object.addInteger("rowOffset", *rowOffset);
    return object.text();
}

// One row's values bound in place: texts as UTF-8 held here until the row is stepped, ids as
// their upper-case text (what SqlValue::uuid binds), no value list per row. The statement is
// reset after each row, so a buffer is only overwritten once its binding is gone.
class HistoryRowBinding {
public:
    explicit HistoryRowBinding(SqliteStatement& statement)
        : m_statement(statement)
    {
    }

    void text(int index, const QString& text)
    {
        QByteArray& held = m_texts[size_t(index)];
        held = text.toUtf8();
        m_statement.bindHeldText(index, held);
    }
    void text(int index, const std::optional<QString>& text)
    {
        if (text)
            this->text(index, *text);
        else
            m_statement.bindNull(index);
    }
    void id(int index, const QUuid& id)
    {
        std::array<char, 36>& held = m_ids[size_t(index)];
        held = UuidText::formatBytes(id);
        m_statement.bindHeldText(index, QByteArrayView(held.data(), qsizetype(held.size())));
    }
    void id(int index, const std::optional<QUuid>& id)
    {
        if (id)
            this->id(index, *id);
        else
            m_statement.bindNull(index);
    }
    void integer(int index, qint64 value) { m_statement.bindInteger(index, value); }
    void null(int index) { m_statement.bindNull(index); }
    void run()
    {
        while (m_statement.step()) { }
        m_statement.reset();
    }

private:
    static constexpr size_t valueCount = 24; // 1-based: the insert's 23 values
    SqliteStatement& m_statement;
    std::array<QByteArray, valueCount> m_texts;
    std::array<std::array<char, 36>, valueCount> m_ids {};
};

// The events of a pass follow each other: one's workbook after is the next one's before. When
// a run only updated fields, its replay wrote what it wrote, so a table the replay ended
// without formulas is the run's table after, and the next run need not recalculate it.
void carryFormulaFreeTables(
    const AutomationRunStore::Run& run, const Workbook& running, const AutomationRunReplay& replay)
{
    for (const AutomationRunResult& result : run.results) {
        if (!result.action || result.action->kind != AutomationActionKind::updateField)
            return;
    }
    for (const SpreadsheetSheet& table : running.sheets()) {
        if (!replay.isKnownFormulaFree(table))
            continue;
        if (const std::optional<qsizetype> index = run.after.indexOfSheet(table.id()))
            replay.noteFormulaFree(run.after.sheets().at(*index));
    }
}

} // namespace

struct AutomationRunStore::Statements {
    explicit Statements(SqliteConnection& connection)
        : exists(connection.prepare(automationExistsQuery))
        , insertRun(connection.prepare(insertRunStatement))
        , updateAutomation(connection.prepare(updateAutomationStatement))
    {
    }

    // Whether the automation is stored and not deleted; asked once per automation, as the
    // recording changes no automation row's presence.
    bool isLive(const QUuid& automationID)
    {
        const auto known = live.constFind(automationID);
        if (known != live.cend())
            return *known;
        exists.bindAll({ SqlValue::uuid(automationID) });
        const bool found = exists.step();
        exists.reset();
        live.insert(automationID, found);
        return found;
    }

    SqliteStatement exists;
    SqliteStatement insertRun;
    SqliteStatement updateAutomation;
    QHash<QUuid, bool> live;
};

void AutomationRunStore::recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID,
    const Workbook& before, const Workbook& after, Workbook& running, QHash<QUuid, AutomationRunContext>& contexts,
    SqliteConnection& connection, const RunTimes& times) const
{
    const AutomationRunReplay replay(m_repository, projectID);
    Statements statements(connection);
    recordAutomationRun(results, projectID, before, after, running, contexts, statements, times, replay);
}

void AutomationRunStore::recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID,
    const Workbook& before, const Workbook& after, Workbook& running, QHash<QUuid, AutomationRunContext>& contexts,
    Statements& statements, const RunTimes& times, const AutomationRunReplay& replay) const
{
    // The same for every row of the run.
    const qint64 startedAt = TimeStamps::milliseconds(times.startedAt);
    const qint64 finishedAt = TimeStamps::milliseconds(times.finishedAt);
    HistoryRowBinding row(statements.insertRun);
    HistoryRowBinding update(statements.updateAutomation);
    for (const AutomationRunResult& result : results) {
        const Automation automation = AutomationRunReplay::automationForRunResult(result, before);
        const AutomationAction action = AutomationRunReplay::actionForRunResult(result, automation);
        AutomationRunContext context = contexts.value(result.automationID);
        const AutomationRunReplay::ResultDetails step
            = replay.resultRunDetails(result, automation, action, context, running, after);
        if (result.actionOutput) {
            context.record(*result.actionOutput);
            contexts.insert(result.automationID, context);
        }
        const bool live = statements.isLive(automation.id);
        const AutomationRunDetails& details = step.details;
        const std::optional<QMap<QString, QString>> outputs = result.actionOutput
            ? std::optional<QMap<QString, QString>>({ { QStringLiteral("response"), result.actionOutput->value } })
            : std::nullopt;
        row.id(1, UuidText::createOrdered());
        if (live)
            row.id(2, automation.id);
        else
            row.null(2);
        row.text(3, automation.name);
        row.text(4, step.statusText);
        row.integer(5, startedAt);
        row.integer(6, finishedAt);
        row.integer(7, times.durationMS);
        row.text(8, rawValue(automation.trigger.kind));
        row.id(9, result.trigger.tableID);
        row.id(10, result.trigger.fieldID);
        row.id(11, result.trigger.recordID);
        row.text(12, rawValue(action.kind));
        row.id(13, details.targetTableID);
        row.id(14, details.targetRecordID);
        row.id(15, details.targetFieldID);
        row.text(16, details.renderedValue);
        row.text(17, details.oldRawValue);
        row.text(18, details.oldComputedValue);
        row.text(19, details.newRawValue);
        row.text(20, details.newComputedValue);
        row.text(21, triggerContextJSON(projectID, result.trigger, details.rowOffset));
        row.text(22, encodeActionResult(result.message, outputs));
        row.text(23, step.errorText);
        row.run();
        if (live) {
            update.integer(1, finishedAt);
            update.text(2, step.statusText);
            update.integer(3, finishedAt);
            update.id(4, automation.id);
            update.run();
        }
    }
}

void AutomationRunStore::recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID,
    const Workbook& before, const Workbook& after, const RunTimes& times) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    ProjectRepository::withImmediateTransaction(
        database.connection(),
        [&](SqliteConnection& connection) {
            // Fresh for every attempt: a busy retry replays the run from the start.
            Workbook running = before;
            QHash<QUuid, AutomationRunContext> contexts;
            recordAutomationRun(results, projectID, before, after, running, contexts, connection, times);
        },
        m_repository.busyRetryPolicy());
}

void AutomationRunStore::recordAutomationRuns(const QList<Run>& runs, const QUuid& projectID) const
{
    if (runs.isEmpty())
        return;
    const ProjectLocation location = m_repository.projectLocation(projectID);
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    recordAutomationRuns(runs, projectID, database.connection());
}

void AutomationRunStore::recordAutomationRuns(
    const QList<Run>& runs, const QUuid& projectID, SqliteConnection& connection) const
{
    ProjectRepository::withImmediateTransaction(
        connection,
        [&](SqliteConnection& transaction) {
            // One replay for the batch, so what it learnt of a table's formulas carries over.
            const AutomationRunReplay replay(m_repository, projectID);
            Statements statements(transaction);
            for (const Run& run : runs) {
                if (run.results.isEmpty())
                    continue;
                Workbook running = run.before;
                QHash<QUuid, AutomationRunContext> contexts;
                recordAutomationRun(
                    run.results, projectID, run.before, run.after, running, contexts, statements, run.times, replay);
                carryFormulaFreeTables(run, running, replay);
            }
        },
        m_repository.busyRetryPolicy());
}

std::optional<QString> AutomationRunStore::recordAutomationRunsAndPrune(
    const QList<Run>& runs, const QUuid& projectID, qint64 keep, qint64 slack) const
{
    const bool records = std::any_of(runs.cbegin(), runs.cend(), [](const Run& run) { return !run.results.isEmpty(); });
    // The gate outlives the connection, as in the other writes.
    std::optional<WriteGateLock> gate;
    std::optional<ProjectDatabase> database;
    try {
        const ProjectLocation location = m_repository.projectLocation(projectID);
        gate.emplace(ProjectWriteGateRegistry::gate(location.dbPath));
        database.emplace(m_repository.openProjectDatabase(location.dbPath));
    } catch (const std::exception& failure) {
        if (records)
            throw;
        return ProjectRepository::errorText(failure);
    }
    if (records)
        recordAutomationRuns(runs, projectID, database->connection());
    try {
        pruneAutomationRuns(database->connection(), keep, slack);
    } catch (const std::exception& failure) {
        return ProjectRepository::errorText(failure);
    }
    return std::nullopt;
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

QList<AutomationRunLogItem> AutomationRunStore::automationRunLog(
    const QUuid& projectID, qint64 limit, const std::optional<QUuid>& automationID) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    QList<AutomationRunLogItem> items;
    const auto append = [&](const SqliteRow& row) { items.append(logItemFromRow(row)); };
    const SqlValue bound(std::max<qint64>(limit, 0));
    if (automationID)
        database.connection().query(automationRunLogQuery, { SqlValue::uuid(*automationID), bound }, append);
    else
        database.connection().query(runLogQuery, { bound }, append);
    return items;
}

std::optional<QString> AutomationRunStore::encodeActionResult(
    const QString& message, const std::optional<QMap<QString, QString>>& outputs)
{
    OrderedJsonObject object;
    object.addString("message", message);
    if (outputs) {
        OrderedJsonObject members;
        for (auto output = outputs->cbegin(); output != outputs->cend(); ++output)
            members.addRaw(output.key(), jsonText(output.value()));
        object.addRaw("outputs", members.text());
    }
    return object.text();
}

AutomationRunLogItem AutomationRunStore::logItemFromRow(const SqliteRow& row)
{
    using R = RowReaders;
    AutomationRunLogItem item;
    item.id = R::storedUUID(row, 0);
    item.automationID = R::rowUUID(row, 1);
    item.automationName = row.text(2);
    item.status = row.text(3);
    item.startedAt = R::rowDate(row, 4);
    item.finishedAt = R::rowOptionalDate(row, 5);
    item.durationMS = R::rowOptionalInt(row, 6);
    item.triggerKind = row.text(7);
    item.triggerTableID = R::rowUUID(row, 8);
    item.triggerFieldID = R::rowUUID(row, 9);
    item.triggerRecordID = R::rowUUID(row, 10);
    item.actionKind = row.text(11);
    item.targetTableID = R::rowUUID(row, 12);
    item.targetRecordID = R::rowUUID(row, 13);
    item.targetFieldID = R::rowUUID(row, 14);
    item.renderedValue = R::rowString(row, 15);
    item.oldRawValue = R::rowString(row, 16);
    item.oldComputedValue = R::rowString(row, 17);
    item.newRawValue = R::rowString(row, 18);
    item.newComputedValue = R::rowString(row, 19);
    item.errorMessage = R::rowString(row, 20);
    return item;
}

} // namespace zavovoz
