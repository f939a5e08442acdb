/*
 * Each record describes itself once, in a static fields() tuple that pairs JSON names with
 * members, and the decoder and encoder work from that tuple. An entry made with field is strict,
 * defaulted fills in an absent member, and lenient drops a malformed one instead of failing the
 * record around it. Request records go out through ZavovozCloudClient, the response wrappers peel
 * off one outer JSON member, and the run status is what the client polls. Two results, those of a
 * session run and of an automation turn, are put together by the client from the final status.
 */
#pragma once
// The Zad assistant's sessions, runs and artifacts, and the records of its automation chat
// (the project digest sent with a session, the automation artifact and blueprint, the turn
// result), in CloudJson's form. Values; any thread.

#include "Cloud/ZavovozCloudZadBlueprintRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz::cloud {

// Posted to the same endpoint as ZavovozCloudCreateAutomationSessionRequest, so mode has to be
// right for the service to know which kind of session to open.
struct ZavovozCloudCreateZadSessionRequest {
    QString initialMessage;
    QString mode = QStringLiteral("create_project");
    static auto fields()
    {
        using R = ZavovozCloudCreateZadSessionRequest;
        // The quoted names are the wire format and must match the service; the C++ members can be
        // renamed freely. This holds for every fields() below.
        return std::make_tuple(field("initialMessage", &R::initialMessage), field("mode", &R::mode));
    }
    // The defaulted comparison takes in a new member by itself, but fields() does not: a member
    // left out of the tuple is neither read nor written, though it still counts for equality.
    friend bool operator==(const ZavovozCloudCreateZadSessionRequest&, const ZavovozCloudCreateZadSessionRequest&)
        = default;
};

// appendZadMessage fills this by position, so text has to stay the first member.
struct ZavovozCloudAppendZadMessageRequest {
    QString text;
    static auto fields() { return std::make_tuple(field("text", &ZavovozCloudAppendZadMessageRequest::text)); }
    friend bool operator==(const ZavovozCloudAppendZadMessageRequest&, const ZavovozCloudAppendZadMessageRequest&)
        = default;
};

// phase has no default and must be set by the caller; startZadRun passes its argument through
// without checking it.
struct ZavovozCloudRunZadSessionRequest {
    QString phase; // "intake", "blueprint" or "automation"
    // Background execution is what the polling relies on: the reply to the POST is a status to
    // follow, which may still be queued or running.
    QString execution = QStringLiteral("background");
    static auto fields()
    {
        using R = ZavovozCloudRunZadSessionRequest;
        return std::make_tuple(field("phase", &R::phase), field("execution", &R::execution));
    }
    friend bool operator==(const ZavovozCloudRunZadSessionRequest&, const ZavovozCloudRunZadSessionRequest&) = default;
};

// All amounts are taken as reported. Nothing here checks that used, reserved and remaining credits
// add up to the included ones, so don't derive one from the others.
struct ZavovozCloudZadUsageSummary {
    qint64 includedCredits = 0;
    qint64 periodEnd = 0;
    qint64 periodStart = 0;
    qint64 remainingCredits = 0;
    qint64 reservedCredits = 0;
    qint64 usedCredits = 0;
    static auto fields()
    {
        using R = ZavovozCloudZadUsageSummary;
        return std::make_tuple(field("includedCredits", &R::includedCredits), field("periodEnd", &R::periodEnd),
            field("periodStart", &R::periodStart), field("remainingCredits", &R::remainingCredits),
            field("reservedCredits", &R::reservedCredits), field("usedCredits", &R::usedCredits));
    }
    friend bool operator==(const ZavovozCloudZadUsageSummary&, const ZavovozCloudZadUsageSummary&) = default;
};

// The three flags start as false, so a default-constructed value offers nothing until a reply has
// been decoded into it.
struct ZavovozCloudZadCapabilities {
    bool available = false;
    std::optional<QString> blockedReason;
    bool enabled = false;
    QString model;
    bool modelReady = false;
    // Absent usage is not the same as a summary full of zeros: the first says nothing about
    // credits, the second says that none remain.
    std::optional<ZavovozCloudZadUsageSummary> usage;
    static auto fields()
    {
        using R = ZavovozCloudZadCapabilities;
        return std::make_tuple(field("available", &R::available), field("blockedReason", &R::blockedReason),
            field("enabled", &R::enabled), field("model", &R::model), field("modelReady", &R::modelReady),
            field("usage", &R::usage));
    }
    friend bool operator==(const ZavovozCloudZadCapabilities&, const ZavovozCloudZadCapabilities&) = default;
};

// Matches a reply of the form {"zad": {...}}; fetchZadCapabilities hands out only the inner
// record.
struct ZavovozCloudZadCapabilitiesResponse {
    ZavovozCloudZadCapabilities zad;
    static auto fields() { return std::make_tuple(field("zad", &ZavovozCloudZadCapabilitiesResponse::zad)); }
    friend bool operator==(const ZavovozCloudZadCapabilitiesResponse&, const ZavovozCloudZadCapabilitiesResponse&)
        = default;
};

// id is the handle for everything that follows: messages and runs are addressed by it.
struct ZavovozCloudZadSession {
    QUuid id;
    QString mode;
    // Empty when the session is not tied to a project, so test it before use.
    std::optional<QUuid> projectId;
    QString status;
    QString title;
    static auto fields()
    {
        using R = ZavovozCloudZadSession;
        return std::make_tuple(field("id", &R::id), field("mode", &R::mode), field("projectId", &R::projectId),
            field("status", &R::status), field("title", &R::title));
    }
    friend bool operator==(const ZavovozCloudZadSession&, const ZavovozCloudZadSession&) = default;
};

// Shared by createZadSession and createAutomationSession, whose replies have the same shape; the
// session's own mode tells the two apart.
struct ZavovozCloudCreateZadSessionResponse {
    ZavovozCloudZadSession session;
    static auto fields() { return std::make_tuple(field("session", &ZavovozCloudCreateZadSessionResponse::session)); }
    friend bool operator==(const ZavovozCloudCreateZadSessionResponse&, const ZavovozCloudCreateZadSessionResponse&)
        = default;
};

// One execution of a session. status alone decides how waitForZadRun proceeds; the times and the
// error code are never consulted for that.
struct ZavovozCloudZadRun {
    // Turned into a message by ZavovozCloudClient::zadRunError, which treats an empty optional as
    // "ai_tool_failed".
    std::optional<QString> errorCode;
    std::optional<qint64> finishedAt;
    // Together with the session id this addresses the poll, so a status without a usable id could
    // not be followed.
    QUuid id;
    QUuid sessionId;
    qint64 startedAt = 0;
    QString status; // "queued", "running", "failed", or a finished state

    // Every other text counts as finished, including an empty or unknown one, and the comparison
    // is case-sensitive: "running" keeps the wait going, "Running" would end it. A new in-progress
    // state has to be added here, or waitForZadRun would return too early.
    bool isUnfinished() const { return status == QLatin1String("queued") || status == QLatin1String("running"); }
    // A failed run also answers false to isUnfinished, so ask this first, as waitForZadRun does,
    // to tell failure from success.
    bool hasFailed() const { return status == QLatin1String("failed"); }
    static auto fields()
    {
        using R = ZavovozCloudZadRun;
        return std::make_tuple(field("errorCode", &R::errorCode), field("finishedAt", &R::finishedAt),
            field("id", &R::id), field("sessionId", &R::sessionId), field("startedAt", &R::startedAt),
            field("status", &R::status));
    }
    friend bool operator==(const ZavovozCloudZadRun&, const ZavovozCloudZadRun&) = default;
};

// The artifact as a run reports it: a malformed preview is dropped, approval defaults to
// required and the status to "ready".
struct ZavovozCloudZadRunArtifactSummary {
    std::optional<QString> blueprintHash;
    QUuid id;
    std::optional<ZavovozCloudZadProjectBlueprintPreview> preview;
    // The initializer serves records built in code, the defaulted entry in fields() serves JSON
    // without the member. Both must name the same value, and the same goes for status.
    bool requiresApproval = true;
    QString status = QStringLiteral("ready");
    static auto fields()
    {
        using R = ZavovozCloudZadRunArtifactSummary;
        // blueprintHash and id are strict while preview is lenient, so a preview that cannot be
        // read costs only itself. Were it strict, one bad preview would make the whole run status
        // undecodable and the poll would fail.
        return std::make_tuple(field("blueprintHash", &R::blueprintHash), field("id", &R::id),
            lenient("preview", &R::preview), defaulted("requiresApproval", &R::requiresApproval, &zadDefaults::yes),
            defaulted(
                "status", &R::status, +[] { return QStringLiteral("ready"); }));
    }
    friend bool operator==(const ZavovozCloudZadRunArtifactSummary&, const ZavovozCloudZadRunArtifactSummary&)
        = default;
};

// The same members, strictly.
struct ZavovozCloudZadArtifactSummary {
    // runZadSession copies the five values over by position from the lenient summary, so both
    // records have to keep these members in the same order.
    std::optional<QString> blueprintHash;
    QUuid id;
    std::optional<ZavovozCloudZadProjectBlueprintPreview> preview;
    bool requiresApproval = true;
    // No default here, neither in the initializer nor in fields(): JSON without a status is
    // refused, and code that builds the record must supply one.
    QString status;
    static auto fields()
    {
        using R = ZavovozCloudZadArtifactSummary;
        return std::make_tuple(field("blueprintHash", &R::blueprintHash), field("id", &R::id),
            field("preview", &R::preview), field("requiresApproval", &R::requiresApproval),
            field("status", &R::status));
    }
    friend bool operator==(const ZavovozCloudZadArtifactSummary&, const ZavovozCloudZadArtifactSummary&) = default;
};

// The reply to starting a run and to each poll of it. artifact and assistantText are optional
// because a run that is still queued has neither to show.
struct ZavovozCloudZadRunStatusResponse {
    std::optional<ZavovozCloudZadRunArtifactSummary> artifact;
    std::optional<QString> assistantText;
    // Not optional: the wait reads its status and id on each pass.
    ZavovozCloudZadRun run;
    static auto fields()
    {
        using R = ZavovozCloudZadRunStatusResponse;
        return std::make_tuple(
            field("artifact", &R::artifact), field("assistantText", &R::assistantText), field("run", &R::run));
    }
    friend bool operator==(const ZavovozCloudZadRunStatusResponse&, const ZavovozCloudZadRunStatusResponse&) = default;
};

// Put together by runZadSession from the final status. artifact can be a plain member because that
// method throws when the run ended without one.
struct ZavovozCloudRunZadSessionResponse {
    ZavovozCloudZadArtifactSummary artifact;
    ZavovozCloudZadRun run;
    static auto fields()
    {
        using R = ZavovozCloudRunZadSessionResponse;
        return std::make_tuple(field("artifact", &R::artifact), field("run", &R::run));
    }
    friend bool operator==(const ZavovozCloudRunZadSessionResponse&, const ZavovozCloudRunZadSessionResponse&)
        = default;
};

// The full artifact, as opposed to the summary a run reports. blueprint, intake and preview are
// all optional, so test the one you need and don't rely on artifactType alone.
struct ZavovozCloudZadArtifact {
    QString artifactType;
    // Strict, unlike automationBlueprint in the automation envelope: a malformed blueprint fails
    // the decoding of the whole artifact instead of vanishing from it.
    std::optional<ZavovozCloudZadProjectBlueprint> blueprint;
    std::optional<QString> blueprintHash;
    QUuid id;
    std::optional<ZavovozCloudZadIntake> intake;
    std::optional<ZavovozCloudZadProjectBlueprintPreview> preview;
    bool requiresApproval = true;
    QUuid sessionId;
    QString status;
    static auto fields()
    {
        using R = ZavovozCloudZadArtifact;
        return std::make_tuple(field("artifactType", &R::artifactType), field("blueprint", &R::blueprint),
            field("blueprintHash", &R::blueprintHash), field("id", &R::id), field("intake", &R::intake),
            field("preview", &R::preview), field("requiresApproval", &R::requiresApproval),
            field("sessionId", &R::sessionId), field("status", &R::status));
    }
    friend bool operator==(const ZavovozCloudZadArtifact&, const ZavovozCloudZadArtifact&) = default;
};

// The outer {"artifact": {...}} of the reply; ZavovozCloudZadAutomationArtifactResponse reads the
// same endpoint with another inner record.
struct ZavovozCloudZadArtifactResponse {
    ZavovozCloudZadArtifact artifact;
    static auto fields() { return std::make_tuple(field("artifact", &ZavovozCloudZadArtifactResponse::artifact)); }
    friend bool operator==(const ZavovozCloudZadArtifactResponse&, const ZavovozCloudZadArtifactResponse&) = default;
};

// --- the automation chat ---

struct ZadDigestField {
    // The identifier that the trigger, condition and action records below refer to; name is
    // separate, so the two must not be swapped when a digest is built.
    QString key;
    QString name;
    QString type;
    // An empty optional and an empty list are different values, also for operator==: no options
    // given, as against a list with none in it.
    std::optional<QStringList> options;
    std::optional<QString> linkedTableKey;
    std::optional<bool> isButton;
    static auto fields()
    {
        using R = ZadDigestField;
        return std::make_tuple(field("key", &R::key), field("name", &R::name), field("type", &R::type),
            field("options", &R::options), field("linkedTableKey", &R::linkedTableKey),
            field("isButton", &R::isButton));
    }
    friend bool operator==(const ZadDigestField&, const ZadDigestField&) = default;
};

// One table with its fields nested inside. The tuple of ZadDigestField serves the elements, so a
// change to that record changes this JSON too.
struct ZadDigestTable {
    QString key;
    QString name;
    // Optional so that an unknown count can be told from 0 records.
    std::optional<qint64> recordCount;
    // The trailing underscore is needed because a class cannot have a data member and a member
    // function of the same name, and fields() is taken. The JSON name is still "fields".
    QList<ZadDigestField> fields_;
    static auto fields()
    {
        using R = ZadDigestTable;
        return std::make_tuple(field("key", &R::key), field("name", &R::name), field("recordCount", &R::recordCount),
            field("fields", &R::fields_));
    }
    friend bool operator==(const ZadDigestTable&, const ZadDigestTable&) = default;
};

// Describes an existing automation in prose: trigger and action are finished summary texts here,
// not the structured records used in a blueprint.
struct ZadAutomationSummary {
    QString key;
    QString name;
    QString triggerSummary;
    QString actionSummary;
    bool isEnabled = false;
    static auto fields()
    {
        using R = ZadAutomationSummary;
        return std::make_tuple(field("key", &R::key), field("name", &R::name),
            field("triggerSummary", &R::triggerSummary), field("actionSummary", &R::actionSummary),
            field("isEnabled", &R::isEnabled));
    }
    friend bool operator==(const ZadAutomationSummary&, const ZadAutomationSummary&) = default;
};

// Sent once, inside the request that creates the session. The run requests carry only a phase and
// an execution mode, so whatever the assistant should know about the project from this digest has
// to be in it at that point.
struct ZadProjectContext {
    QString projectName;
    QList<ZadDigestTable> tables;
    QList<ZadAutomationSummary> automations;
    bool webhookEnabled = false;
    static auto fields()
    {
        using R = ZadProjectContext;
        return std::make_tuple(field("projectName", &R::projectName), field("tables", &R::tables),
            field("automations", &R::automations), field("webhookEnabled", &R::webhookEnabled));
    }
    friend bool operator==(const ZadProjectContext&, const ZadProjectContext&) = default;
};

// createAutomationSession sends this record unchanged, so the default mode should stay as it is
// unless another kind of session is meant.
struct ZavovozCloudCreateAutomationSessionRequest {
    QString initialMessage;
    QString mode = QStringLiteral("create_automation");
    ZadProjectContext projectContext;
    // Being text and not a QUuid, its spelling is up to the caller. QUuid::toString() puts braces
    // around the value unless asked for the form without them.
    std::optional<QString> projectId; // lower-case UUID text of a cloud project
    static auto fields()
    {
        using R = ZavovozCloudCreateAutomationSessionRequest;
        return std::make_tuple(field("initialMessage", &R::initialMessage), field("mode", &R::mode),
            field("projectContext", &R::projectContext), field("projectId", &R::projectId));
    }
    friend bool operator==(
        const ZavovozCloudCreateAutomationSessionRequest&, const ZavovozCloudCreateAutomationSessionRequest&)
        = default;
};

// All members have defaults, so even {} decodes: it gives a preview named "Automation" with empty
// texts and empty lists.
struct ZavovozCloudZadAutomationPreview {
    QString name;
    QString triggerSummary;
    QStringList actionSummaries;
    QString explanation;
    QStringList assumptions;
    QStringList warnings;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationPreview;
        // The unary plus turns the captureless lambda into a plain function pointer, the same kind
        // of argument as the zadDefaults functions passed below. The lambdas in the other tuples
        // do this too.
        return std::make_tuple(defaulted(
                                   "name", &R::name, +[] { return QStringLiteral("Automation"); }),
            defaulted("triggerSummary", &R::triggerSummary, &zadDefaults::emptyText),
            defaulted("actionSummaries", &R::actionSummaries, &zadDefaults::noStrings),
            defaulted("explanation", &R::explanation, &zadDefaults::emptyText),
            defaulted("assumptions", &R::assumptions, &zadDefaults::noStrings),
            defaulted("warnings", &R::warnings, &zadDefaults::noStrings));
    }
    friend bool operator==(const ZavovozCloudZadAutomationPreview&, const ZavovozCloudZadAutomationPreview&) = default;
};

// Only fieldKey is required. {"fieldKey": "state"} decodes to the condition that state equals the
// empty text, not to a condition that is ignored.
struct ZavovozCloudZadAutomationCondition {
    QString fieldKey;
    // "equals" is supplied by decoding alone; a condition built in code starts with an empty
    // operation and has to set it.
    QString operation;
    QString value;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationCondition;
        return std::make_tuple(field("fieldKey", &R::fieldKey),
            defaulted(
                "operation", &R::operation, +[] { return QStringLiteral("equals"); }),
            defaulted("value", &R::value, &zadDefaults::emptyText));
    }
    friend bool operator==(const ZavovozCloudZadAutomationCondition&, const ZavovozCloudZadAutomationCondition&)
        = default;
};

// One record for all kinds of trigger. Only kind is required, and nothing here checks that the
// keys a kind needs are present, so readers must test the optionals they use.
struct ZavovozCloudZadAutomationTrigger {
    QString kind;
    std::optional<QString> tableKey;
    std::optional<QString> buttonFieldKey;
    std::optional<QStringList> watchedFieldKeys; // absent and empty differ
    // JSON without this member gives an empty list, so absent and empty conditions cannot be told
    // apart, unlike watchedFieldKeys.
    QList<ZavovozCloudZadAutomationCondition> conditions;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationTrigger;
        return std::make_tuple(field("kind", &R::kind), field("tableKey", &R::tableKey),
            field("buttonFieldKey", &R::buttonFieldKey), field("watchedFieldKeys", &R::watchedFieldKeys),
            defaulted(
                "conditions", &R::conditions, +[] { return QList<ZavovozCloudZadAutomationCondition>(); }));
    }
    friend bool operator==(const ZavovozCloudZadAutomationTrigger&, const ZavovozCloudZadAutomationTrigger&) = default;
};

// An empty object is a complete schedule: frequency "daily" with interval 1, and no time zone or
// missed-run policy stated.
struct ZavovozCloudZadAutomationSchedule {
    QString frequency;
    // The same default stands in fields() for JSON without the member; change both together.
    // frequency has its default only there, so a schedule built in code starts with an empty one.
    qint64 interval = 1;
    std::optional<QString> timeZoneIdentifier;
    std::optional<QString> missedRunPolicy;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationSchedule;
        return std::make_tuple(defaulted(
                                   "frequency", &R::frequency, +[] { return QStringLiteral("daily"); }),
            defaulted(
                "interval", &R::interval, +[] { return qint64(1); }),
            field("timeZoneIdentifier", &R::timeZoneIdentifier), field("missedRunPolicy", &R::missedRunPolicy));
    }
    friend bool operator==(const ZavovozCloudZadAutomationSchedule&, const ZavovozCloudZadAutomationSchedule&)
        = default;
};

// The target field must be named, while a missing template becomes the empty text; the mapping is
// kept and not dropped.
struct ZavovozCloudZadAutomationCreateMapping {
    QString targetFieldKey;
    QString valueTemplate;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationCreateMapping;
        return std::make_tuple(field("targetFieldKey", &R::targetFieldKey),
            defaulted("valueTemplate", &R::valueTemplate, &zadDefaults::emptyText));
    }
    friend bool operator==(const ZavovozCloudZadAutomationCreateMapping&, const ZavovozCloudZadAutomationCreateMapping&)
        = default;
};

// Used for headers and query parameters alike. They are held in lists of pairs and not in a map,
// so their order and any repeated name survive.
struct ZavovozCloudZadAutomationHTTPParameter {
    QString name;
    QString valueTemplate;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationHTTPParameter;
        return std::make_tuple(defaulted("name", &R::name, &zadDefaults::emptyText),
            defaulted("valueTemplate", &R::valueTemplate, &zadDefaults::emptyText));
    }
    friend bool operator==(const ZavovozCloudZadAutomationHTTPParameter&, const ZavovozCloudZadAutomationHTTPParameter&)
        = default;
};

// A flat union of all action kinds: kind says which of the optionals matter, and the rest stay
// empty. The entries are strict, so one member of the wrong type fails the action, and with it the
// blueprint that holds it.
struct ZavovozCloudZadAutomationAction {
    QString kind;
    std::optional<QString> targetTableKey;
    std::optional<QString> targetFieldKey;
    std::optional<QString> valueTemplate;
    // An empty optional means that no mappings were given, an empty list that there are none; keep
    // the two apart when copying.
    std::optional<QList<ZavovozCloudZadAutomationCreateMapping>> createRecordMappings;
    std::optional<QString> httpMethod;
    std::optional<QList<ZavovozCloudZadAutomationHTTPParameter>> httpHeaders;
    std::optional<QList<ZavovozCloudZadAutomationHTTPParameter>> httpQueryParameters;
    std::optional<QString> httpUrlTemplate;
    std::optional<QString> httpBodyTemplate;
    std::optional<QString> aiModelID;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationAction;
        return std::make_tuple(field("kind", &R::kind), field("targetTableKey", &R::targetTableKey),
            field("targetFieldKey", &R::targetFieldKey), field("valueTemplate", &R::valueTemplate),
            field("createRecordMappings", &R::createRecordMappings), field("httpMethod", &R::httpMethod),
            field("httpHeaders", &R::httpHeaders), field("httpQueryParameters", &R::httpQueryParameters),
            field("httpUrlTemplate", &R::httpUrlTemplate), field("httpBodyTemplate", &R::httpBodyTemplate),
            field("aiModelID", &R::aiModelID));
    }
    friend bool operator==(const ZavovozCloudZadAutomationAction&, const ZavovozCloudZadAutomationAction&) = default;
};

// What the assistant proposes to create. trigger is the one member without a default or an
// optional around it, so JSON that lacks it is not a blueprint; the envelope then shows no
// blueprint at all.
struct ZavovozCloudZadAutomationBlueprint {
    QString name;
    ZavovozCloudZadAutomationTrigger trigger;
    QList<ZavovozCloudZadAutomationAction> actions;
    // Separate from the trigger and strict when present: an absent schedule is fine, a malformed
    // one fails the blueprint.
    std::optional<ZavovozCloudZadAutomationSchedule> schedule;
    QString explanation;
    QStringList assumptions;
    QStringList warnings;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationBlueprint;
        return std::make_tuple(defaulted(
                                   "name", &R::name, +[] { return QStringLiteral("Automation"); }),
            field("trigger", &R::trigger),
            defaulted(
                "actions", &R::actions, +[] { return QList<ZavovozCloudZadAutomationAction>(); }),
            field("schedule", &R::schedule), defaulted("explanation", &R::explanation, &zadDefaults::emptyText),
            defaulted("assumptions", &R::assumptions, &zadDefaults::noStrings),
            defaulted("warnings", &R::warnings, &zadDefaults::noStrings));
    }
    friend bool operator==(const ZavovozCloudZadAutomationBlueprint&, const ZavovozCloudZadAutomationBlueprint&)
        = default;
};

// Blueprint and preview are lenient independently of each other, so the id, type and status still
// arrive when either cannot be read, and a good preview survives a bad blueprint.
struct ZavovozCloudZadAutomationArtifactEnvelope {
    QString artifactType;
    // An empty value has two possible causes, no blueprint in the reply or one that failed to
    // decode, and the record does not say which.
    std::optional<ZavovozCloudZadAutomationBlueprint> automationBlueprint;
    QUuid id;
    std::optional<ZavovozCloudZadAutomationPreview> preview;
    bool requiresApproval = true;
    QString status = QStringLiteral("ready");
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationArtifactEnvelope;
        return std::make_tuple(field("artifactType", &R::artifactType),
            lenient("automationBlueprint", &R::automationBlueprint), field("id", &R::id),
            lenient("preview", &R::preview), defaulted("requiresApproval", &R::requiresApproval, &zadDefaults::yes),
            defaulted(
                "status", &R::status, +[] { return QStringLiteral("ready"); }));
    }
    friend bool operator==(
        const ZavovozCloudZadAutomationArtifactEnvelope&, const ZavovozCloudZadAutomationArtifactEnvelope&)
        = default;
};

// Decoded by fetchAutomationArtifact; the member name is the same as in
// ZavovozCloudZadArtifactResponse because both read the same endpoint.
struct ZavovozCloudZadAutomationArtifactResponse {
    ZavovozCloudZadAutomationArtifactEnvelope artifact;
    static auto fields()
    {
        return std::make_tuple(field("artifact", &ZavovozCloudZadAutomationArtifactResponse::artifact));
    }
    friend bool operator==(
        const ZavovozCloudZadAutomationArtifactResponse&, const ZavovozCloudZadAutomationArtifactResponse&)
        = default;
};

// Leaves out the preview that the run reported; pass id to fetchAutomationArtifact to get the
// envelope with preview and blueprint. runAutomationTurn fills it by position, so the member order
// matters.
struct ZavovozCloudZadAutomationArtifactSummary {
    std::optional<QString> blueprintHash;
    QUuid id;
    bool requiresApproval = true;
    QString status;
    static auto fields()
    {
        using R = ZavovozCloudZadAutomationArtifactSummary;
        return std::make_tuple(field("blueprintHash", &R::blueprintHash), field("id", &R::id),
            field("requiresApproval", &R::requiresApproval), field("status", &R::status));
    }
    friend bool operator==(
        const ZavovozCloudZadAutomationArtifactSummary&, const ZavovozCloudZadAutomationArtifactSummary&)
        = default;
};

// Built by runAutomationTurn from the final status of a run that did not fail. Either optional may
// be empty, so a turn can consist of text alone, of an artifact alone, or of both.
struct ZavovozCloudRunAutomationTurnResponse {
    std::optional<ZavovozCloudZadAutomationArtifactSummary> artifact;
    std::optional<QString> assistantText;
    ZavovozCloudZadRun run;
    static auto fields()
    {
        using R = ZavovozCloudRunAutomationTurnResponse;
        return std::make_tuple(
            field("artifact", &R::artifact), field("assistantText", &R::assistantText), field("run", &R::run));
    }
    friend bool operator==(const ZavovozCloudRunAutomationTurnResponse&, const ZavovozCloudRunAutomationTurnResponse&)
        = default;
};

} // namespace zavovoz::cloud
