// The records of a run: the run trigger with its constructor rules and JSON form, and the jobs
// that carry runs, with their unique keys and JSON form.
#include "AutomationJsonTestSupport.h"

#include "Model/Automation/AutomationJob.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Automation/AutomationValidation.h"
#include "Support/TimeStamps.h"

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// In AutomationRunTrigger::make the button field comes before the field, and both are optional
// QUuids, so swapping them still compiles. AutomationTrigger::make takes the two in the opposite
// order.
TEST(AutomationRunTriggerRules, FieldFallsBackToTheButtonAndRepeatsAreDropped)
{
    const QUuid a = idOf('A'), b = idOf('B');
    using E = AutomationRunEventKind;
    // Neither a field nor a button is given here, only changed fields. The list a, b, a must come
    // out as a, b: the first occurrence keeps its place and the later repeat goes.
    const AutomationRunTrigger repeated = AutomationRunTrigger::make(
        E::recordUpdated, idOf('1'), std::nullopt, std::nullopt, QList<QUuid> { a, b, a }, idOf('2'), 0);
    EXPECT_EQ(repeated.changedFieldIDs, (QList<QUuid> { a, b }));
    // The fallback looks at the button alone, so a run with changed fields but no button still has
    // no field.
    EXPECT_EQ(repeated.fieldID, std::nullopt);
    EXPECT_EQ(
        AutomationRunTrigger::make(E::buttonClick, idOf('1'), b, std::nullopt, std::nullopt, idOf('2'), 0).fieldID, b);
    // With both given, the field a wins over the button b. The check before it passes b alone and
    // gets b.
    EXPECT_EQ(AutomationRunTrigger::make(E::buttonClick, idOf('1'), b, a, std::nullopt, idOf('2'), 0).fieldID, a);
    const AutomationRunTrigger none
        = AutomationRunTrigger::make(E::manualRun, idOf('1'), std::nullopt, std::nullopt, QList<QUuid>(), idOf('2'), 1);
    EXPECT_TRUE(none.changedFieldIDs.isEmpty());
    // An empty list is left out of the JSON instead of being written as [], which matches the
    // reader, where a missing key gives an empty list.
    EXPECT_FALSE(none.toJson().contains(QStringLiteral("changedFieldIDs")));
}

TEST(AutomationRunTriggerJson, ReadsDefaultsAndFailsOnMissingIdentity)
{
    // With no eventKind and no depth the reader supplies buttonClick and 0, and buttonFieldID
    // fills the field because no fieldID is present.
    const AutomationRunTrigger button = AutomationRunTrigger::fromJson(parseObject(R"({
        "tableID":"11111111-0000-4000-8000-000000000000","recordID":"22222222-0000-4000-8000-000000000000",
        "buttonFieldID":"BBBBBBBB-0000-4000-8000-000000000000"})"));
    EXPECT_EQ(button.eventKind, AutomationRunEventKind::buttonClick);
    EXPECT_EQ(button.depth, 0);
    EXPECT_EQ(button.fieldID, idOf('B'));
    EXPECT_TRUE(button.changedFieldIDs.isEmpty());

    const AutomationRunTrigger scheduled = AutomationRunTrigger::fromJson(parseObject(R"({"eventKind":"scheduledTime",
        "tableID":"11111111-0000-4000-8000-000000000000","recordID":"22222222-0000-4000-8000-000000000000",
        "scheduledFor":0,"changedFieldIDs":["AAAAAAAA-0000-4000-8000-000000000000",
        "aaaaaaaa-0000-4000-8000-000000000000"]})"));
    // A stored 0 is not utc(0) but utc(978307200000), so JSON times count from a later zero point
    // than the Unix one. Reading and writing must apply the same shift or stored times move.
    EXPECT_EQ(scheduled.scheduledFor, utc(978307200000LL));
    // The two texts differ only in letter case and name one id. Repeats are therefore dropped
    // after parsing; comparing the raw texts would keep both.
    EXPECT_EQ(scheduled.changedFieldIDs, QList<QUuid> { idOf('A') });

    // In order: no tableID, no recordID, an event kind outside the known set, a depth given as
    // text, and an old value given as a number. Only absence of an optional member is tolerated; a
    // value of the wrong type is neither converted nor replaced by a default.
    const char* failing[] = {
        R"({"recordID":"22222222-0000-4000-8000-000000000000"})",
        R"({"tableID":"11111111-0000-4000-8000-000000000000"})",
        R"({"tableID":"11111111-0000-4000-8000-000000000000","recordID":"22222222-0000-4000-8000-000000000000",
            "eventKind":"recordDeleted"})",
        R"({"tableID":"11111111-0000-4000-8000-000000000000","recordID":"22222222-0000-4000-8000-000000000000",
            "depth":"1"})",
        R"({"tableID":"11111111-0000-4000-8000-000000000000","recordID":"22222222-0000-4000-8000-000000000000",
            "oldValue":3})",
    };
    for (const char* json : failing)
        EXPECT_THROW(AutomationRunTrigger::fromJson(parseObject(json)), ModelDecodingError) << json;
}

TEST(AutomationRunTriggerJson, EveryEventKindRoundTripsWithAllMembers)
{
    for (const char* raw : { "buttonClick", "createdByAutomation", "recordCreated", "recordUpdated", "fieldChanged",
             "manualRun", "scheduledTime", "webhookReceived" }) {
        const std::optional<AutomationRunEventKind> kind = automationRunEventKindFromRawValue(QString::fromLatin1(raw));
        // The kind is dereferenced just below, so a failed lookup has to end the test here.
        ASSERT_TRUE(kind) << raw;
        EXPECT_EQ(rawValue(*kind), QLatin1String(raw));
        // Every argument is filled so that a member missing from either direction of the JSON code
        // shows up. The empty string is deliberate input: it counts as a present value and must be
        // written too. A new member needs a value here and a higher count below.
        const AutomationRunTrigger trigger = AutomationRunTrigger::make(*kind, idOf('1'), idOf('B'), idOf('F'),
            QList<QUuid> { idOf('C') }, idOf('2'), 3, idOf('5'), QStringLiteral("old"), QStringLiteral(""), idOf('6'),
            idOf('7'), utc(1700000000123), QStringLiteral(R"({"a":[1]})"));
        const QJsonObject json = trigger.toJson();
        EXPECT_EQ(json.size(), 14) << raw;
        // Ids are written without the braces that QUuid::toString adds by default.
        EXPECT_EQ(
            json.value(QStringLiteral("jobID")), QJsonValue(QStringLiteral("77777777-0000-4000-8000-000000000000")));
        EXPECT_EQ(AutomationRunTrigger::fromJson(json), trigger) << raw;
    }
    EXPECT_EQ(AutomationValidation::ready(), (AutomationValidation { true, QStringLiteral("Ready") }));
}

// An interactive key is built from the job's own id, so two such jobs do not share a key. A
// scheduled key leaves the job id out and joins automation, schedule, record and due time, so a
// second job for the same due moment gets the same key.
TEST(AutomationJobKeys, InteractiveOwnIdScheduledFourPartsWithRoundedMilliseconds)
{
    using K = AutomationJobKind;
    // Lower case on purpose: the expected keys show that ids are put in upper case.
    const QUuid job = uuid("0a0a0a0a-0000-4000-8000-000000000000");
    const QUuid automation = idOf('A');
    struct Case {
        const char* label;
        K kind;
        std::optional<QUuid> schedule;
        std::optional<QUuid> record;
        double secondsSince1970;
        const char* key;
    };
    // The interactive row has a schedule, a record and a due time, and none of them reaches its
    // key. In scheduled keys an absent part becomes "none", so there are four parts either way.
    // The last three rows fix the rounding: 0.5 ms gives 1, -0.5 ms gives -1 and 2.4 ms gives 2,
    // so halves go away from zero. Truncation would give 0 for both halves.
    const Case cases[] = {
        { "interactive", K::interactive, idOf('5'), idOf('6'), 12.0,
            "interactive:0A0A0A0A-0000-4000-8000-000000000000" },
        { "no schedule, no record", K::scheduled, std::nullopt, std::nullopt, 1700000000.0,
            "AAAAAAAA-0000-4000-8000-000000000000:none:none:1700000000000" },
        { "schedule and record", K::scheduled, idOf('5'), idOf('6'), 1.5,
            "AAAAAAAA-0000-4000-8000-000000000000:55555555-0000-4000-8000-000000000000:"
            "66666666-0000-4000-8000-000000000000:1500" },
        { "half a millisecond", K::scheduled, std::nullopt, std::nullopt, 0.0005,
            "AAAAAAAA-0000-4000-8000-000000000000:none:none:1" },
        { "minus half a millisecond", K::scheduled, std::nullopt, std::nullopt, -0.0005,
            "AAAAAAAA-0000-4000-8000-000000000000:none:none:-1" },
        { "2.4 milliseconds", K::scheduled, std::nullopt, std::nullopt, 0.0024,
            "AAAAAAAA-0000-4000-8000-000000000000:none:none:2" },
    };
    for (const Case& c : cases) {
        // Rounding has to happen before the QDateTime is built, since a QDateTime holds whole
        // milliseconds only.
        const QDateTime due = TimeStamps::fromMilliseconds(TimeStamps::millisecondsFromSeconds(c.secondsSince1970));
        EXPECT_EQ(
            AutomationJob::makeUniqueKey(job, automation, c.schedule, c.record, due, c.kind), QLatin1String(c.key))
            << c.label;
        // The std::nullopt after the status is the unique key. Leaving it empty makes the
        // constructor function derive the key, which must equal the one from makeUniqueKey.
        const AutomationJob made = AutomationJob::make(job, automation, c.schedule, idOf('1'), c.record, due,
            AutomationJobStatus::pending, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, due, due,
            std::nullopt, std::nullopt, c.kind, std::nullopt);
        EXPECT_EQ(made.uniqueKey, QLatin1String(c.key)) << c.label;
    }
    // A key supplied by the caller is kept as it is, even for an interactive job.
    const AutomationJob given = AutomationJob::make(job, automation, std::nullopt, idOf('1'), std::nullopt, utc(0),
        AutomationJobStatus::pending, QStringLiteral("mine"), 0, std::nullopt, std::nullopt, std::nullopt, utc(0),
        utc(0), std::nullopt, std::nullopt, K::interactive, std::nullopt);
    EXPECT_EQ(given.uniqueKey, QStringLiteral("mine"));
}

TEST(AutomationJobJson, OptionalMembersAreLeftOutAndRequiredOnesFail)
{
    // These ten members are the required ones. The key "k" does not follow the scheduled pattern,
    // yet it must come back unchanged, so reading keeps the stored key and does not derive it
    // again.
    const QJsonObject minimal = parseObject(R"({"id":"0A0A0A0A-0000-4000-8000-000000000000",
        "automationID":"AAAAAAAA-0000-4000-8000-000000000000","triggerTableID":"11111111-0000-4000-8000-000000000000",
        "scheduledFor":10.5,"status":"pending","uniqueKey":"k","attemptCount":0,"createdAt":1,"updatedAt":2,
        "kind":"scheduled"})");
    const AutomationJob job = AutomationJob::fromJson(minimal);
    EXPECT_EQ(job.scheduleID, std::nullopt);
    EXPECT_EQ(job.leaseExpiresAt, std::nullopt);
    EXPECT_EQ(job.triggerPayloadJSON, std::nullopt);
    // Equality with the input shows that absent optionals are omitted, not written as null, and
    // that the half second in 10.5 survives.
    EXPECT_EQ(job.toJson(), minimal);

    AutomationJob full = job;
    full.status = AutomationJobStatus::running;
    full.kind = AutomationJobKind::interactive;
    full.scheduleID = idOf('5');
    full.triggerRecordID = idOf('6');
    full.attemptCount = 2;
    full.leaseOwner = QStringLiteral("worker");
    full.leaseExpiresAt = utc(1700000300000);
    full.errorMessage = QStringLiteral("");
    full.startedAt = utc(1700000000000);
    full.finishedAt = utc(1700000001000);
    full.triggerPayloadJSON = QStringLiteral("{}");
    // Eight optional members were set above, and with the ten required ones that makes 18. The
    // empty error message is among them, so empty text must not be treated as absent.
    EXPECT_EQ(full.toJson().size(), 18);
    EXPECT_EQ(AutomationJob::fromJson(full.toJson()), full);

    for (const char* key : { "id", "automationID", "triggerTableID", "scheduledFor", "status", "uniqueKey",
             "attemptCount", "createdAt", "updatedAt", "kind" }) {
        // Each pass removes one key from a fresh copy, so a failure points at that key. Unlike a
        // run trigger, a job has no default for its kind or its count.
        QJsonObject missing = minimal;
        missing.remove(QLatin1String(key));
        EXPECT_THROW(AutomationJob::fromJson(missing), ModelDecodingError) << key;
    }
    QJsonObject unknownStatus = minimal;
    unknownStatus.insert(QStringLiteral("status"), QStringLiteral("queued"));
    EXPECT_THROW(AutomationJob::fromJson(unknownStatus), ModelDecodingError);
}

} // namespace
