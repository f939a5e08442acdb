// The run history of a project's automations. Every value is bound; the two JSON columns are
// written with their members in a fixed order.

#include "Persistence/Repository/AutomationRunStore.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/AutomationRunReplay.h"
#include "Persistence/Repository/AutomationRunRowPlan.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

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

struct LastRun {
    qint64 finishedAt = 0;
    QString status;
};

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

AutomationRunStore::RowPlan AutomationRunStore::RowPlan::made(const QList<QList<Run>>& writes)
{
    RowPlan plan;
    for (const QList<Run>& runs : writes) {
        for (const Run& run : runs) {
            for (qsizetype i = 0; i < run.results.size(); ++i)
                plan.ids.push_back(UuidText::formatBytes(UuidText::createOrdered()));
        }
    }
    plan.kept.assign(plan.ids.size(), true);
    return plan;
}

namespace {

void updateLastRuns(SqliteStatement& statement, const QList<QUuid>& order, const QHash<QUuid, LastRun>& lastRuns,
    const std::function<bool(const QUuid&)>& isLive)
{
    for (const QUuid& automationID : order) {
        if (!isLive(automationID))
            continue;
        const LastRun& last = lastRuns[automationID];
        statement.bindInteger(1, last.finishedAt);
        const QByteArray status = last.status.toUtf8();
        statement.bindHeldText(2, status);
        statement.bindInteger(3, last.finishedAt);
        const std::array<char, 36> id = UuidText::formatBytes(automationID);
        statement.bindHeldText(4, QByteArrayView(id.data(), qsizetype(id.size())));
        while (statement.step()) { }
        statement.reset();
    }
}

// Each live automation ends at its last result in the runs' order.
void collectLastRuns(const QList<AutomationRunStore::Run>& runs, QList<QUuid>& order, QHash<QUuid, LastRun>& lastRuns)
{
    for (const AutomationRunStore::Run& run : runs) {
        if (run.results.isEmpty())
            continue;
        const qint64 finishedAt = TimeStamps::milliseconds(run.times.finishedAt);
        for (const AutomationRunResult& result : run.results) {
            auto found = lastRuns.find(result.automationID);
            if (found == lastRuns.end()) {
                order.append(result.automationID);
                found = lastRuns.insert(result.automationID, {});
            }
            *found = { finishedAt, AutomationRunReplay::statusText(result.status) };
        }
    }
}

} // namespace

void AutomationRunStore::recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID,
    const Workbook& before, const Workbook& after, Workbook& running, QHash<QUuid, AutomationRunContext>& contexts,
    SqliteConnection& connection, const RunTimes& times) const
{
    const AutomationRunReplay replay(m_repository, projectID);
    Statements statements(connection);
    const QList<Run> runs { { results, before, after, times } };
    const RowPlan plan = RowPlan::made({ runs });
    recordAutomationRun(results, projectID, before, after, running, contexts, statements, times, replay, plan, 0);
    QList<QUuid> order;
    QHash<QUuid, LastRun> lastRuns;
    collectLastRuns(runs, order, lastRuns);
    updateLastRuns(
        statements.updateAutomation, order, lastRuns, [&statements](const QUuid& id) { return statements.isLive(id); });
}

bool AutomationRunStore::recordAutomationRun(const QList<AutomationRunResult>& results, const QUuid& projectID,
    const Workbook& before, const Workbook& after, Workbook& running, QHash<QUuid, AutomationRunContext>& contexts,
    Statements& statements, const RunTimes& times, const AutomationRunReplay& replay, const RowPlan& plan, size_t first,
    bool replayAll) const
{
    // The same for every row of the run.
    const qint64 startedAt = TimeStamps::milliseconds(times.startedAt);
    const qint64 finishedAt = TimeStamps::milliseconds(times.finishedAt);
    // Rows after the run's last kept one need no replay: nothing later in the run is written.
    qsizetype end = results.size();
    while (!replayAll && end > 0 && !plan.kept[first + size_t(end - 1)])
        --end;
    HistoryRowBinding row(statements.insertRun);
    for (qsizetype index = 0; index < end; ++index) {
        const AutomationRunResult& result = results[index];
        const Automation automation = AutomationRunReplay::automationForRunResult(result, before);
        const AutomationAction action = AutomationRunReplay::actionForRunResult(result, automation);
        AutomationRunContext context = contexts.value(result.automationID);
        const AutomationRunReplay::ResultDetails step
            = replay.resultRunDetails(result, automation, action, context, running, after);
        if (result.actionOutput) {
            context.record(*result.actionOutput);
            contexts.insert(result.automationID, context);
        }
        if (!plan.kept[first + size_t(index)])
            continue;
        const bool live = statements.isLive(automation.id);
        const AutomationRunDetails& details = step.details;
        const std::optional<QMap<QString, QString>> outputs = result.actionOutput
            ? std::optional<QMap<QString, QString>>({ { QStringLiteral("response"), result.actionOutput->value } })
            : std::nullopt;
        const std::array<char, 36>& id = plan.ids[first + size_t(index)];
        statements.insertRun.bindHeldText(1, QByteArrayView(id.data(), qsizetype(id.size())));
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
    }
    return end == results.size();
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
    const QList<QList<Run>> writes { runs };
    const RowPlan plan = RowPlan::made(writes);
    ProjectRepository::withImmediateTransaction(
        connection, [&](SqliteConnection& transaction) { writePlannedRows(writes, projectID, plan, transaction); },
        m_repository.busyRetryPolicy());
}

void AutomationRunStore::writePlannedRows(
    const QList<QList<Run>>& writes, const QUuid& projectID, const RowPlan& plan, SqliteConnection& connection) const
{
    // One replay for the batch, so what it learnt of a table's formulas carries over.
    const AutomationRunReplay replay(m_repository, projectID);
    Statements statements(connection);
    QList<QUuid> order;
    QHash<QUuid, LastRun> lastRuns;
    size_t first = 0;
    for (const QList<Run>& runs : writes) {
        // Whether a run, or one of the runs that go on from it, has a row to write: the others
        // are not replayed at all (a pass's early chunks are mostly cut again by its last).
        std::vector<bool> needed(size_t(runs.size()), false);
        {
            size_t end = first;
            for (const Run& run : runs)
                end += size_t(run.results.size());
            for (qsizetype r = runs.size() - 1; r >= 0; --r) {
                const size_t rows = size_t(runs[r].results.size());
                end -= rows;
                const bool anyKept = std::any_of(plan.kept.cbegin() + qsizetype(end),
                    plan.kept.cbegin() + qsizetype(end + rows), [](bool kept) { return kept; });
                needed[size_t(r)]
                    = anyKept || (r + 1 < runs.size() && runs[r + 1].continuesPrevious && needed[size_t(r + 1)]);
            }
        }
        // Where the replay of the list's previous run left off, while the next run goes on from
        // it: one workbook for a whole pass, not a copy per run whose first write would copy
        // the written block of cells.
        std::optional<Workbook> carried;
        for (qsizetype r = 0; r < runs.size(); ++r) {
            const Run& run = runs[r];
            const size_t rows = size_t(run.results.size());
            const bool continued = run.continuesPrevious && carried;
            const bool goesOn = r + 1 < runs.size() && runs[r + 1].continuesPrevious;
            const bool continues = goesOn && needed[size_t(r + 1)];
            if (!continued)
                carried.reset();
            if (needed[size_t(r)]) {
                if (!carried)
                    carried = run.before;
                Workbook& running = *carried;
                QHash<QUuid, AutomationRunContext> contexts;
                // A replay cut short is not the run's end: what it learnt says nothing of `after`.
                // A continued run has no `after` of its own: the replay's workbook stands for it,
                // and what the replay learnt of its tables holds on as they are.
                const bool whole = recordAutomationRun(run.results, projectID, continued ? running : run.before,
                    continued ? running : run.after, running, contexts, statements, run.times, replay, plan, first,
                    continues);
                if (whole && !continued && !goesOn)
                    carryFormulaFreeTables(run, running, replay);
            }
            if (!continues)
                carried.reset();
            first += rows;
        }
        collectLastRuns(runs, order, lastRuns);
    }
    updateLastRuns(
        statements.updateAutomation, order, lastRuns, [&statements](const QUuid& id) { return statements.isLive(id); });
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
