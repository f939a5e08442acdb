/*
 * Builds automation jobs, derives their deduplication keys and turns them to and from JSON. Two
 * raw-text tables serve both directions, so the text toJson writes for a status or kind is the
 * text fromJson looks up. make fills the fields and calls makeUniqueKey only when the caller gives
 * no key. fromJson bypasses make and takes the stored key as it stands, so a job read back keeps
 * the key it was saved with even if the key's make-up changes later.
 */
#include "Model/Automation/AutomationJob.h"

#include "Model/Automation/AutomationJson.h"
#include "Support/TimeStamps.h"

namespace zavovoz {

namespace {

using JobStatus = AutomationJobStatus;
using JobKind = AutomationJobKind;
using F = WorkbookJsonFields;

// Every status needs a row here. rawText falls back to the first row for a value it cannot find,
// so a status without a row would be written as "pending" with no error, while reading an unlisted
// text fails in requiredEnum.
constexpr AutomationRawText<JobStatus> kStatusTexts[] = {
    { JobStatus::pending, u"pending" },
    { JobStatus::running, u"running" },
    { JobStatus::succeeded, u"succeeded" },
    { JobStatus::failed, u"failed" },
};

// The first row is again the fallback for writing: a kind without a row would be saved as
// "scheduled".
constexpr AutomationRawText<JobKind> kJobKindTexts[] = {
    { JobKind::scheduled, u"scheduled" },
    { JobKind::interactive, u"interactive" },
};

// The fixed word keeps the key at four parts, so an absent schedule and an absent record stay
// apart: schedule S without a record gives "A:S:none:1500", record S without a schedule
// "A:none:S:1500".
QString idOrNone(const std::optional<QUuid>& id) { return id ? UuidText::format(*id) : QStringLiteral("none"); }

} // namespace

QString rawValue(AutomationJobStatus status) { return AutomationJson::rawText(kStatusTexts, status); }
std::optional<AutomationJobStatus> automationJobStatusFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kStatusTexts, raw);
}
QString rawValue(AutomationJobKind kind) { return AutomationJson::rawText(kJobKindTexts, kind); }
std::optional<AutomationJobKind> automationJobKindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kJobKindTexts, raw);
}

AutomationJob AutomationJob::make(const QUuid& id, const QUuid& automationID, std::optional<QUuid> scheduleID,
    const QUuid& triggerTableID, std::optional<QUuid> triggerRecordID, const QDateTime& scheduledFor,
    AutomationJobStatus status, std::optional<QString> uniqueKey, qint64 attemptCount,
    std::optional<QString> leaseOwner, std::optional<QDateTime> leaseExpiresAt, std::optional<QString> errorMessage,
    const QDateTime& createdAt, const QDateTime& updatedAt, std::optional<QDateTime> startedAt,
    std::optional<QDateTime> finishedAt, AutomationJobKind kind, std::optional<QString> triggerPayloadJSON)
{
    // Values are matched to fields by position, so this list must follow the declaration order in
    // the struct; swapping two neighbours of one type, such as id and automationID, would still
    // compile. The empty QString holds the place of uniqueKey until the next statement sets it.
    AutomationJob job { id, automationID, scheduleID, triggerTableID, triggerRecordID, scheduledFor, status, QString(),
        attemptCount, std::move(leaseOwner), std::move(leaseExpiresAt), std::move(errorMessage), createdAt, updatedAt,
        std::move(startedAt), std::move(finishedAt), kind, std::move(triggerPayloadJSON) };
    // Only an absent key is derived; one that is present but empty is kept. The arguments used
    // here were copied above, not moved from, so they still hold their values.
    job.uniqueKey
        = uniqueKey ? *uniqueKey : makeUniqueKey(id, automationID, scheduleID, triggerRecordID, scheduledFor, kind);
    return job;
}

QString AutomationJob::makeUniqueKey(const QUuid& id, const QUuid& automationID, const std::optional<QUuid>& scheduleID,
    const std::optional<QUuid>& triggerRecordID, const QDateTime& scheduledFor, AutomationJobKind kind)
{
    // The kind alone decides the form. An interactive key depends on the job's id and nothing
    // else, so two clicks on the same record stay two jobs.
    if (kind == JobKind::interactive)
        return QStringLiteral("interactive:") + UuidText::format(id);
    // The job's own id is left out, so two jobs with different ids but the same automation,
    // schedule, record and due time get equal keys. A due time 1.5 seconds after the 1970 epoch
    // ends the key with ":1500".
    return UuidText::format(automationID) + u':' + idOrNone(scheduleID) + u':' + idOrNone(triggerRecordID) + u':'
        + QString::number(TimeStamps::milliseconds(scheduledFor));
}

QJsonObject AutomationJob::toJson() const
{
    QJsonObject json { { QStringLiteral("id"), F::fromUuid(id) },
        { QStringLiteral("automationID"), F::fromUuid(automationID) },
        { QStringLiteral("triggerTableID"), F::fromUuid(triggerTableID) },
        { QStringLiteral("scheduledFor"), F::fromDate(scheduledFor) }, { QStringLiteral("status"), rawValue(status) },
        { QStringLiteral("uniqueKey"), uniqueKey }, { QStringLiteral("attemptCount"), attemptCount },
        { QStringLiteral("createdAt"), F::fromDate(createdAt) },
        { QStringLiteral("updatedAt"), F::fromDate(updatedAt) }, { QStringLiteral("kind"), rawValue(kind) } };
    // insert adds nothing for an absent value, and the optional readers in fromJson turn the
    // missing key back into none.
    AutomationJson::insert(json, "scheduleID", scheduleID);
    AutomationJson::insert(json, "triggerRecordID", triggerRecordID);
    AutomationJson::insert(json, "leaseOwner", leaseOwner);
    AutomationJson::insert(json, "leaseExpiresAt", leaseExpiresAt);
    AutomationJson::insert(json, "errorMessage", errorMessage);
    AutomationJson::insert(json, "startedAt", startedAt);
    AutomationJson::insert(json, "finishedAt", finishedAt);
    AutomationJson::insert(json, "triggerPayloadJSON", triggerPayloadJSON);
    return json;
}

AutomationJob AutomationJob::fromJson(const QJsonValue& json)
{
    const QJsonObject object = F::toObject(json, QStringLiteral("job"));
    AutomationJob job;
    job.id = AutomationJson::requiredUuid(object, "id");
    job.automationID = AutomationJson::requiredUuid(object, "automationID");
    job.scheduleID = F::optionalUuid(object, "scheduleID");
    job.triggerTableID = AutomationJson::requiredUuid(object, "triggerTableID");
    job.triggerRecordID = F::optionalUuid(object, "triggerRecordID");
    job.scheduledFor = AutomationJson::requiredDate(object, "scheduledFor");
    job.status = AutomationJson::requiredEnum(object, "status", automationJobStatusFromRawValue);
    job.uniqueKey = AutomationJson::requiredString(object, "uniqueKey");
    job.attemptCount = AutomationJson::requiredInteger(object, "attemptCount");
    job.leaseOwner = F::optionalString(object, "leaseOwner");
    job.leaseExpiresAt = F::optionalDate(object, "leaseExpiresAt");
    job.errorMessage = F::optionalString(object, "errorMessage");
    job.createdAt = AutomationJson::requiredDate(object, "createdAt");
    job.updatedAt = AutomationJson::requiredDate(object, "updatedAt");
    job.startedAt = F::optionalDate(object, "startedAt");
    job.finishedAt = F::optionalDate(object, "finishedAt");
    job.kind = AutomationJson::requiredEnum(object, "kind", automationJobKindFromRawValue);
    job.triggerPayloadJSON = F::optionalString(object, "triggerPayloadJSON");
    return job;
}

} // namespace zavovoz
