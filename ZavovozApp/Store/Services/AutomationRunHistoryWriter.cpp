#include "Store/Services/AutomationRunHistoryWriter.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/PoolTask.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <memory>

namespace zavovoz {

namespace {

constexpr qint64 keptRunCount = 1000;
constexpr qint64 pruneSlack = 200;

// The automation kind that a run event stands for when the automation itself is gone.
QString triggerKindOfEvent(AutomationRunEventKind kind)
{
    switch (kind) {
    case AutomationRunEventKind::createdByAutomation:
        return QStringLiteral("recordCreated");
    case AutomationRunEventKind::manualRun:
        return QStringLiteral("recordUpdated");
    default:
        return rawValue(kind);
    }
}

// The run's automation in the workbook before the run, if it is there.
const Automation* automationBefore(const Workbook& workbook, const QUuid& automationID)
{
    for (const Automation& automation : workbook.automations()) {
        if (automation.id == automationID)
            return &automation;
    }
    return nullptr;
}

struct RunAutomationTexts {
    QString name;
    QString triggerKind;
    QString actionKind;
};

// Name, trigger kind and step kind of the automation, the result's own when the automation
// is not in the workbook.
RunAutomationTexts automationTexts(const AutomationRunResult& result, const Automation* automation)
{
    if (!automation)
        return { result.automationName, triggerKindOfEvent(result.trigger.eventKind), QStringLiteral("updateField") };
    return { automation->name, rawValue(automation->trigger.kind), rawValue(automation->primaryAction().kind) };
}

// One JSON value as compact text.
QString jsonText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Members are written in their fixed order (a JSON object of Qt would sort them); absent
// optional members are left out.
class OrderedJsonObject {
public:
    void addValue(const char* key, const QJsonValue& value) { addRaw(key, jsonText(value)); }
    void addRaw(const char* key, const QString& json)
    {
        m_members.append(jsonText(QString::fromLatin1(key)) + u':' + json);
    }
    void addID(const char* key, const std::optional<QUuid>& id)
    {
        if (id)
            addValue(key, UuidText::format(*id));
    }
    void addText(const char* key, const std::optional<QString>& text)
    {
        if (text)
            addValue(key, *text);
    }
    QString text() const { return u'{' + m_members.join(u',') + u'}'; }

private:
    QStringList m_members;
};

QString triggerContextJSON(const QUuid& projectID, const AutomationRunTrigger& trigger, const Workbook& before)
{
    OrderedJsonObject object;
    object.addValue("projectID", UuidText::format(projectID));
    object.addValue("eventKind", rawValue(trigger.eventKind));
    object.addID("sourceAutomationID", trigger.sourceAutomationID);
    object.addText("oldValue", trigger.oldValue);
    object.addText("newValue", trigger.newValue);
    object.addID("scheduleID", trigger.scheduleID);
    object.addID("jobID", trigger.jobID);
    if (trigger.scheduledFor)
        object.addValue("scheduledFor", TimeStamps::secondsSinceReferenceDate(*trigger.scheduledFor));
    if (const auto rowOffset = ProjectRepository::recordRowOffset(trigger.tableID, trigger.recordID, before))
        object.addValue("rowOffset", static_cast<qint64>(*rowOffset));
    return object.text();
}

QString actionResultJSON(const AutomationRunResult& result)
{
    OrderedJsonObject object;
    object.addValue("message", result.message);
    if (result.actionOutput) {
        OrderedJsonObject outputs;
        outputs.addValue("response", result.actionOutput->value); // the only output key
        object.addRaw("outputs", outputs.text());
    }
    return object.text();
}

} // namespace

AutomationRunHistoryWriter::AutomationRunHistoryWriter(QString storePath)
    : m_storePath(std::move(storePath))
{
    m_executor.setMaxThreadCount(1);
}

AutomationRunHistoryWriter::~AutomationRunHistoryWriter() { m_executor.waitForDone(); }

QFuture<void> AutomationRunHistoryWriter::write(const AutomationRunHistorySnapshot& snapshot)
{
    return PoolTask::run(m_executor, [snapshot, url = m_storePath] { record(url, snapshot); });
}

void AutomationRunHistoryWriter::record(const QString& storePath, const AutomationRunHistorySnapshot& snapshot)
{
    // A repository per run, released afterwards, like the other background writers.
    ProjectRepository repository(ProjectRepository::Location::libraryFile, storePath);
    if (!snapshot.summary.results.isEmpty())
        repository.appendAutomationRuns(snapshot.projectID, runRows(snapshot));
    // Also after a run without results: runs recorded elsewhere are not pruned there.
    repository.pruneAutomationRuns(snapshot.projectID, keptRunCount, pruneSlack);
}

qint64 AutomationRunHistoryWriter::durationMilliseconds(const QDateTime& startedAt, const QDateTime& finishedAt)
{
    return std::max<qint64>(0, finishedAt.toMSecsSinceEpoch() - startedAt.toMSecsSinceEpoch());
}

QString AutomationRunHistoryWriter::statusText(AutomationRunStatus status)
{
    switch (status) {
    case AutomationRunStatus::applied:
        return QStringLiteral("succeeded");
    case AutomationRunStatus::skippedInvalid:
        return QStringLiteral("skipped");
    case AutomationRunStatus::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("failed");
}

QList<AutomationRunLogItem> AutomationRunHistoryWriter::runRows(const AutomationRunHistorySnapshot& snapshot)
{
    const qint64 duration = durationMilliseconds(snapshot.startedAt, snapshot.finishedAt);
    QList<AutomationRunLogItem> rows;
    rows.reserve(snapshot.summary.results.size());
    for (const AutomationRunResult& result : snapshot.summary.results) {
        const RunAutomationTexts texts
            = automationTexts(result, automationBefore(snapshot.beforeWorkbook, result.automationID));
        const AutomationRunTrigger& trigger = result.trigger;
        AutomationRunLogItem row;
        row.id = UuidText::createOrdered();
        row.automationID = result.automationID;
        row.automationName = texts.name;
        row.status = statusText(result.status);
        row.startedAt = snapshot.startedAt;
        row.finishedAt = snapshot.finishedAt;
        row.durationMS = duration;
        row.triggerKind = texts.triggerKind;
        row.triggerTableID = trigger.tableID;
        row.triggerFieldID = trigger.fieldID ? trigger.fieldID : trigger.buttonFieldID;
        row.triggerRecordID = trigger.recordID;
        row.actionKind = result.action ? rawValue(result.action->kind) : texts.actionKind;
        // The cell a step aimed at and its values before and after are not recorded: they
        // come from replaying the run's steps, which needs the steps themselves.
        row.targetRecordID = result.createdRecordID ? result.createdRecordID : result.targetRecordID;
        row.renderedValue = result.renderedValue;
        row.triggerContextJSON = triggerContextJSON(snapshot.projectID, trigger, snapshot.beforeWorkbook);
        row.actionResultJSON = actionResultJSON(result);
        if (result.status != AutomationRunStatus::applied)
            row.errorMessage = result.message;
        rows.append(row);
    }
    return rows;
}

} // namespace zavovoz
