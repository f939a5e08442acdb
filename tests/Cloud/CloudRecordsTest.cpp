/*
 * Checks the cloud records against literal JSON: one table of cases is decoded and written back,
 * another must be refused at a named place, and two further tests cover the parts that fail
 * quietly and the decisions the records make themselves. trip() and decoding() hide the record
 * type behind a std::function, so that unlike records share one table and one loop. A few records
 * read the same JSON with different strictness, so a case in one table often has its counterpart
 * in another test, and a change to a record's rules may need both.
 */
#include "Cloud/ZavovozCloudMigrationRecords.h"
#include "Cloud/ZavovozCloudProjectRecords.h"
#include "Cloud/ZavovozCloudSharingRecords.h"
#include "Cloud/ZavovozCloudZadSessionRecords.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using namespace zavovoz::cloud;

// Turns a test literal into a value, taking an array or an object at the top level. Text that does
// not parse records a failure and then goes on as an empty object, so a typing error in a literal
// shows up here first, with the text, and not only as a puzzling decoding error later.
QJsonValue parsed(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Expected and actual values both pass through this one encoder, so a comparison is about members
// and values. Spacing and the order of keys in the literals make no difference, because
// QJsonObject keeps its keys sorted.
QByteArray compact(const QJsonValue& value) { return encodeCloudJson(value); }

// The JSON of a default workbook, for the records that carry one.
QByteArray workbookJSON() { return compact(Workbook().toJson()); }

// Fills the %WB% mark, which lets a raw literal hold a whole workbook without spelling it out. The
// text is taken by value because replace() edits in place; text without the mark comes back
// unchanged.
QByteArray withWorkbook(QByteArray text)
{
    text.replace("%WB%", workbookJSON());
    return text;
}

// Decodes a T and writes it back at once, so whatever the record does not keep is missing from the
// result. The returned function throws when decoding fails, and the caller has to catch that.
template <class T> std::function<QJsonValue(const QJsonValue&)> trip()
{
    return [](const QJsonValue& value) { return json::write(decodeCloudJson<T>(value)); };
}

// The decoded value is thrown away, since only the exception matters. T may also be a list of
// records, which is how a place that starts with an index is reached.
template <class T> std::function<void(const QJsonValue&)> decoding()
{
    return [](const QJsonValue& value) { (void)decodeCloudJson<T>(value); };
}

// One UUID in both letter cases. The upper-case form is what records write; the lower-case one
// serves as input, to show that a UUID is parsed and written anew rather than copied as text.
const char* const projectID = "6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20";
const char* const lowerProjectID = "6f1c2b9a-3d4e-4f50-8a61-7b8c9d0e1f20";

// One round trip. Because an empty written stands for "same as the input", a case that should come
// out as an empty object has to say "{}" there, as the answer with a null webhook does.
struct Golden {
    const char* name;
    std::function<QJsonValue(const QJsonValue&)> decodeAndEncode;
    QByteArray input;
    QByteArray written; // empty: the input itself
};

// Each record read from its JSON and written back: what is written is the golden form, with
// absent optionals left out, defaults filled in and UUIDs in upper case.
TEST(CloudRecords, readAndWriteTheirGoldenForms)
{
    // A lock without its two optional members, holderDisplayName and lockToken. The full summary
    // below carries both.
    const QByteArray lock = R"({"acquiredAt":1,"expiresAt":2,"heldByCurrentUser":true,"holderEmail":"a@b.c",)"
                            R"("isExpired":false,"renewedAt":3})";
    // The smallest complete summary: editLock, lastOpenedAt, rowCount, tableCount and
    // automationCount are left out. It serves as an input, as the expected form of the case with
    // nulls, and as the project inside the envelopes and the save answer, so a change here moves
    // all of them.
    const QByteArray summary = QByteArray(R"({"id":")") + projectID
        + R"(","name":"Plan","role":"owner","canEdit":true,"canManage":false,"latestVersion":7,"updatedAt":1700000000000})";
    // Null reads like absent for an optional, and unknown keys are dropped: "summary with nulls"
    // loses rowCount, editLock and extra, and its id turns upper case. Whether a missing list is
    // filled in depends on the member: a blueprint with only a name writes "tables":[], while a
    // trigger without watchedFieldKeys is written without them. An empty object is not absent
    // either: "schedule":{} becomes daily with interval 1, whereas no schedule stays out. Sample
    // values keep their JSON type, so 3 and "3" remain different.
    const QList<Golden> cases {
        { "summary without the five optionals", trip<ZavovozCloudProjectSummary>(), summary, {} },
        { "summary with nulls", trip<ZavovozCloudProjectSummary>(),
            QByteArray(R"({"id":")") + lowerProjectID
                + R"(","name":"Plan","role":"owner","canEdit":true,"canManage":false,"latestVersion":7,)"
                  R"("updatedAt":1700000000000,"rowCount":null,"editLock":null,"extra":{"x":1}})",
            summary },
        { "summary in full", trip<ZavovozCloudProjectSummary>(),
            QByteArray(R"({"id":")") + projectID
                + R"(","name":"P","role":"editor","canEdit":true,"canManage":true,"editLock":{"acquiredAt":1,)"
                  R"("expiresAt":2,"heldByCurrentUser":false,"holderDisplayName":"Ann","holderEmail":"a@b.c",)"
                  R"("isExpired":true,"lockToken":"t","renewedAt":3},"latestVersion":1,"updatedAt":2,)"
                  R"("lastOpenedAt":3,"rowCount":4,"tableCount":5,"automationCount":6})",
            {} },
        { "lock answer", trip<ZavovozCloudEditLockResponse>(), R"({"acquired":true,"lock":)" + lock + "}", {} },
        { "empty lock answer", trip<ZavovozCloudEditLockResponse>(), "{}", {} },
        { "delta envelope", trip<ZavovozCloudProjectEnvelope>(),
            R"({"project":)" + summary
                + R"(,"changes":[{"version":8,"baseVersion":7,"changeFormatVersion":1,"projectSchemaVersion":6,)"
                  R"("payload":[{"op":"clearCells","payload":{"tableID":"x","cells":[]}}]}],"mode":"delta"})",
            {} },
        { "envelope with snapshot", trip<ZavovozCloudProjectEnvelope>(),
            withWorkbook(R"({"project":)" + summary
                + R"(,"snapshot":{"version":7,"snapshotFormatVersion":1,"projectSchemaVersion":5,)"
                  R"("payload":{"workbook":%WB%}}})"),
            {} },
        { "create request", trip<ZavovozCloudCreateProjectRequest>(),
            withWorkbook(R"({"name":"P","snapshot":{"snapshotFormatVersion":2,"projectSchemaVersion":6,)"
                         R"("createdByAppVersion":"1.2","payload":{"workbook":%WB%}},"aiArtifactId":"abc"})"),
            {} },
        { "snapshot save without token", trip<ZavovozCloudSaveProjectRequest>(),
            withWorkbook(R"({"expectedVersion":3,"snapshot":{"snapshotFormatVersion":1,"projectSchemaVersion":5,)"
                         R"("payload":{"workbook":%WB%}}})"),
            {} },
        { "patch save without token and version", trip<ZavovozCloudSaveChangesRequest>(),
            R"({"expectedVersion":3,"changeFormatVersion":1,"projectSchemaVersion":5,"changes":[]})", {} },
        { "save answer", trip<ZavovozCloudSaveResponse>(),
            R"({"project":)" + summary + R"(,"savedVersion":8,"snapshotRequested":true})", {} },
        { "error body", trip<ZavovozCloudErrorResponse>(), R"({"error":{"code":"version_conflict","message":"M"}})",
            {} },
        { "bootstrap without team, extra keys ignored", trip<ZavovozCloudBootstrapResponse>(),
            R"({"user":{"email":"a@b.c","plan":"x"},"beta":true})", R"({"user":{"email":"a@b.c"}})" },
        { "bootstrap in full", trip<ZavovozCloudBootstrapResponse>(),
            R"({"user":{"email":"a@b.c","displayName":"A","onboardingComplete":true,"onboardingRequired":false},)"
            R"("organization":{"name":"T","isAdmin":true}})",
            {} },
        { "onboarding without invitation", trip<ZavovozCloudOnboardingRequest>(), R"({"heardAboutUs":"search"})", {} },
        { "onboarding with invitation", trip<ZavovozCloudOnboardingRequest>(),
            R"({"heardAboutUs":"invited_project","projectInviteID":"i1"})", {} },
        { "sharing lists", trip<ZavovozCloudProjectSharingResponse>(),
            R"({"access":[{"clerkUserId":"c","email":"e","role":"editor","updatedAt":1,"userId":"u"}],)"
            R"("invitations":[{"createdAt":1,"email":"e","id":"i","role":"viewer","status":"pending","updatedAt":2}]})",
            {} },
        { "invitation body", trip<ZavovozCloudInviteProjectCollaboratorRequest>(), R"({"email":"e","role":"editor"})",
            {} },
        { "resolved invitation", trip<ZavovozCloudResolvedProjectInvitation>(),
            QByteArray(R"({"canEdit":true,"canManage":false,"invitation":{"id":"i","status":"pending"},)"
                       R"("organization":{"clerkOrgId":"o","id":"t","name":"Team"},"projectId":")")
                + projectID + R"(","role":"viewer"})",
            {} },
        { "webhook answer", trip<ZavovozCloudAutomationWebhookResponse>(),
            QByteArray(R"({"webhook":{"automationId":")") + projectID + R"(","id":")" + projectID + R"(","projectId":")"
                + projectID
                + R"(","samplePayloadJSON":"{\"a\":1}","status":"active","updatedAt":5,"webhookUrl":"https://h/w"}})",
            {} },
        { "webhook answer with null webhook", trip<ZavovozCloudAutomationWebhookResponse>(), R"({"webhook":null})",
            "{}" },
        { "webhook update without status", trip<ZavovozCloudAutomationWebhookUpdateRequest>(), "{}", {} },
        { "upload grant without headers", trip<ZavovozCloudFileUploadTokenResponse>(),
            R"({"uploadUrl":"https://s/u","method":"PUT","headers":{},"pathname":"p"})", {} },
        { "upload result", trip<ZavovozCloudBlobUploadResult>(), R"({"url":"https://s/f","pathname":"p"})", {} },
        { "upload token body", trip<ZavovozCloudFileUploadTokenRequest>(),
            R"({"filename":"a.png","contentType":"image/png","size":12})", {} },
        { "reddit status with only connected", trip<ZavovozCloudRedditStatus>(), R"({"connected":false})", {} },
        { "reddit status keeps its date text", trip<ZavovozCloudRedditStatus>(),
            R"({"connected":true,"connectedAt":"2026-01-02T03:04:05Z","scopes":["read"]})", {} },
        { "reddit search body", trip<ZavovozCloudRedditSearchRequest>(),
            R"({"query":"q","sort":"relevance","time":"month","limit":5})", {} },
        { "reddit posts", trip<ZavovozCloudRedditSearchResponse>(),
            R"({"posts":[{"author":"a","created_utc":1700000000.5,"id":"p","num_comments":3,"permalink":"/r/x",)"
            R"("score":9,"selftext":"","subreddit":"x","title":"T","url":"https://r/x"}]})",
            {} },
        { "subreddit without subscribers", trip<ZavovozCloudRedditSubredditsResponse>(),
            R"({"subreddits":[{"name":"x","over18":false,"publicDescription":"d","title":"X"}]})", {} },
        { "capabilities without usage", trip<ZavovozCloudZadCapabilitiesResponse>(),
            R"({"zad":{"available":true,"enabled":true,"model":"m","modelReady":false}})", {} },
        { "session with null project", trip<ZavovozCloudCreateZadSessionResponse>(),
            QByteArray(R"({"session":{"id":")") + lowerProjectID
                + R"(","mode":"create_project","projectId":null,"status":"open","title":"T"}})",
            QByteArray(R"({"session":{"id":")") + projectID
                + R"(","mode":"create_project","status":"open","title":"T"}})" },
        { "run status with only a run", trip<ZavovozCloudZadRunStatusResponse>(),
            QByteArray(R"({"run":{"id":")") + projectID + R"(","sessionId":")" + projectID
                + R"(","startedAt":1,"status":"running"}})",
            {} },
        { "run artifact with only an id takes its defaults", trip<ZavovozCloudZadRunArtifactSummary>(),
            QByteArray(R"({"id":")") + projectID + R"(","preview":{"projectName":"P","sampleRecordCount":1}})",
            QByteArray(R"({"id":")") + projectID + R"(","requiresApproval":true,"status":"ready"})" },
        { "request bodies keep empty texts", trip<ZavovozCloudRunZadSessionRequest>(),
            R"({"phase":"","execution":"background"})", {} },
        { "blueprint with only a name", trip<ZavovozCloudZadProjectBlueprint>(), R"({"projectName":"P"})",
            R"({"assumptions":[],"openQuestions":[],"plannedAutomations":[],"projectName":"P","sampleRecords":[],)"
            R"("tables":[],"views":[],"warnings":[]})" },
        { "blueprint tables, views and sample values", trip<ZavovozCloudZadProjectBlueprint>(),
            R"({"projectName":"P","tables":[{"key":"t","name":"T","fields":[{"key":"f","name":"F",)"
            R"("type":"singleSelect"}]}],"views":[{"key":"v","name":"V","tableKey":"t","type":null}],)"
            R"("sampleRecords":[{"tableKey":"t","values":{"a":true,"b":3,"c":"3","d":["x","y"],)"
            R"("e":{"linkedRecordKeys":["r1"],"other":1}}}]})",
            R"({"assumptions":[],"openQuestions":[],"plannedAutomations":[],"projectName":"P","sampleRecords":[)"
            R"({"key":"","tableKey":"t","values":{"a":true,"b":3,"c":"3","d":["x","y"],"e":{"linkedRecordKeys":["r1"]}}}],)"
            R"("tables":[{"fields":[{"key":"f","name":"F","options":[],"type":"singleSelect"}],"key":"t","name":"T"}],)"
            R"("views":[{"key":"v","name":"V","tableKey":"t"}],"warnings":[]})" },
        { "empty intake", trip<ZavovozCloudZadIntake>(), "{}", R"({"needsClarification":false,"questions":[]})" },
        { "question defaults", trip<ZavovozCloudZadIntake>(), R"({"questions":[{"key":"k","prompt":"P"}]})",
            R"({"needsClarification":false,"questions":[{"allowFreeText":true,"key":"k","options":[],"prompt":"P",)"
            R"("recommendedOptionKey":""}]})" },
        { "automation artifact: a blueprint without trigger is dropped, defaults taken",
            trip<ZavovozCloudZadAutomationArtifactEnvelope>(),
            QByteArray(R"({"artifactType":"automation","automationBlueprint":{"name":"A"},"id":")") + projectID
                + R"(","preview":{}})",
            QByteArray(R"({"artifactType":"automation","id":")") + projectID
                + R"(","preview":{"actionSummaries":[],"assumptions":[],"explanation":"","name":"Automation",)"
                  R"("triggerSummary":"","warnings":[]},"requiresApproval":true,"status":"ready"})" },
        { "automation blueprint defaults", trip<ZavovozCloudZadAutomationBlueprint>(),
            R"({"trigger":{"kind":"recordCreated","watchedFieldKeys":[],"conditions":[{"fieldKey":"f"}]},)"
            R"("schedule":{},"actions":[{"kind":"updateField"},{"kind":"http","httpHeaders":[{}]}]})",
            R"({"actions":[{"kind":"updateField"},{"httpHeaders":[{"name":"","valueTemplate":""}],"kind":"http"}],)"
            R"("assumptions":[],"explanation":"","name":"Automation","schedule":{"frequency":"daily","interval":1},)"
            R"("trigger":{"conditions":[{"fieldKey":"f","operation":"equals","value":""}],"kind":"recordCreated",)"
            R"("watchedFieldKeys":[]},"warnings":[]})" },
        { "automation session without project or optionals", trip<ZavovozCloudCreateAutomationSessionRequest>(),
            R"({"initialMessage":"m","mode":"create_automation","projectContext":{"projectName":"P","tables":[)"
            R"({"key":"t","name":"T","fields":[{"key":"f","name":"F","type":"text"}]}],"automations":[)"
            R"({"key":"a","name":"A","triggerSummary":"s","actionSummary":"x","isEnabled":true}],"webhookEnabled":false}})",
            {} },
        { "reddit authorize answer", trip<ZavovozCloudRedditAuthorizeResponse>(), R"({"url":"https://r/a"})", {} },
        { "session bodies", trip<ZavovozCloudCreateZadSessionRequest>(),
            R"({"initialMessage":"","mode":"create_project"})", {} },
        { "message body", trip<ZavovozCloudAppendZadMessageRequest>(), R"({"text":"More"})", {} },
        { "capabilities with usage", trip<ZavovozCloudZadCapabilitiesResponse>(),
            R"({"zad":{"available":false,"blockedReason":"ai_not_enabled","enabled":false,"model":"m","modelReady":true,)"
            R"("usage":{"includedCredits":10,"periodEnd":2,"periodStart":1,"remainingCredits":4,"reservedCredits":1,)"
            R"("usedCredits":5}}})",
            {} },
        { "run outcome", trip<ZavovozCloudRunZadSessionResponse>(),
            QByteArray(R"({"artifact":{"blueprintHash":"h","id":")") + projectID
                + R"(","preview":{"projectName":"P","sampleRecordCount":1,"tableCount":2},"requiresApproval":false,)"
                  R"("status":"draft"},"run":{"errorCode":"x","finishedAt":9,"id":")"
                + projectID + R"(","sessionId":")" + projectID + R"(","startedAt":1,"status":"done"}})",
            {} },
        { "project artifact", trip<ZavovozCloudZadArtifactResponse>(),
            QByteArray(R"({"artifact":{"artifactType":"intake","id":")") + projectID
                + R"(","intake":{"needsClarification":true,"questions":[{"allowFreeText":false,"key":"k","options":)"
                  R"([{"key":"a","label":"A"}],"prompt":"Q","recommendedOptionKey":"a"}]},"requiresApproval":true,)"
                  R"("sessionId":")"
                + projectID + R"(","status":"ready"}})",
            {} },
        { "automation artifact answer", trip<ZavovozCloudZadAutomationArtifactResponse>(),
            QByteArray(
                R"({"artifact":{"artifactType":"automation","automationBlueprint":{"actions":[{"aiModelID":"m",)"
                R"("createRecordMappings":[{"targetFieldKey":"f","valueTemplate":"{{x}}"}],"kind":"createRecord"}],)"
                R"("assumptions":["a"],"explanation":"e","name":"N","trigger":{"conditions":[],"kind":"button",)"
                R"("buttonFieldKey":"b"},"warnings":[]},"id":")")
                + projectID + R"(","requiresApproval":false,"status":"applied"}})",
            {} },
        { "automation turn", trip<ZavovozCloudRunAutomationTurnResponse>(),
            QByteArray(R"({"artifact":{"id":")") + projectID + R"(","requiresApproval":true,"status":"ready"},)"
                + R"("assistantText":"Here.","run":{"id":")" + projectID + R"(","sessionId":")" + projectID
                + R"(","startedAt":1,"status":"done"}})",
            {} },
        { "digest field in full", trip<ZadDigestField>(),
            R"({"key":"f","name":"F","type":"linkedRecord","options":["a"],"linkedTableKey":"t","isButton":false})",
            {} },
    };
    for (const Golden& golden : cases) {
        SCOPED_TRACE(golden.name);
        // An empty written selects the input, which then has to survive the trip unchanged in
        // content.
        const QByteArray expected = golden.written.isEmpty() ? golden.input : golden.written;
        // The catch sits inside the loop, so a record that refuses its input is reported under its
        // case name and the remaining cases still run.
        try {
            // The expected text is parsed and encoded as well, so a literal may list its keys in a
            // readable order. The automation artifact answer, for one, has buttonFieldKey after
            // kind and still matches.
            EXPECT_EQ(compact(golden.decodeAndEncode(parsed(golden.input))), compact(parsed(expected)));
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
    }
}

// One refusal: decode has to throw for the input, and the exception has to carry exactly this
// place.
struct Refused {
    const char* name;
    std::function<void(const QJsonValue&)> decode;
    QByteArray input;
    // The path from the top of the input to the member at fault, with dots between members and
    // zero-based indexes in brackets. "[1].role" is the role of the second summary in a list, and
    // "tables[0].fields[0].type" the type of the first field in the first table. It is empty when
    // the top value itself has the wrong type.
    QString place;
};

// A required member missing, null or of another type fails the whole record, and the failure
// names the place.
TEST(CloudRecords, refuseMalformedMembersNamingThePlace)
{
    // Already in its quotes, so it can be set straight into a JSON literal as a value.
    const QByteArray id = QByteArray("\"") + projectID + "\"";
    // A complete run, so that in "turn with a bad artifact" nothing but the artifact can be
    // refused.
    const QByteArray run = R"({"id":)" + id + R"(,"sessionId":)" + id + R"(,"startedAt":1,"status":"done"})";
    // The order in which a record reads its members shows here: the strict artifact summary with
    // only an id lacks both requiresApproval and status, and the place expected is
    // requiresApproval. Where a value fits none of the accepted shapes, the place is the value
    // itself, as for the sample values null, [1,2] and {}, all refused at values.a. Likewise a
    // bare workbook as snapshot payload is refused at payload, not at a member inside it. An
    // invitation cannot grant "owner", although a summary may carry that role.
    const QList<Refused> cases {
        { "summary without role in a list", decoding<QList<ZavovozCloudProjectSummary>>(),
            R"([{"id":)" + id
                + R"(,"name":"P","role":"r","canEdit":true,"canManage":true,"latestVersion":1,"updatedAt":1},)"
                  R"({"id":)"
                + id + R"(,"name":"P","canEdit":true,"canManage":true,"latestVersion":1,"updatedAt":1}])",
            "[1].role" },
        { "version that is not whole", decoding<ZavovozCloudChangeBatch>(),
            R"({"version":1.5,"changeFormatVersion":1,"projectSchemaVersion":5,"payload":[]})", "version" },
        { "lock without holder e-mail", decoding<ZavovozCloudEditLockResponse>(),
            R"({"lock":{"acquiredAt":1,"expiresAt":2,"heldByCurrentUser":true,"isExpired":false,"renewedAt":3}})",
            "lock.holderEmail" },
        { "envelope without project", decoding<ZavovozCloudProjectEnvelope>(), R"({"mode":"delta"})", "project" },
        { "snapshot payload that is the bare workbook", decoding<ZavovozCloudVersionSnapshot>(),
            R"({"version":1,"snapshotFormatVersion":1,"projectSchemaVersion":5,"payload":{"name":"x"}})", "payload" },
        { "error body without message", decoding<ZavovozCloudErrorResponse>(), R"({"error":{"code":"c"}})",
            "error.message" },
        { "unknown role", decoding<ZavovozCloudInviteProjectCollaboratorRequest>(), R"({"email":"e","role":"owner"})",
            "role" },
        { "post without selftext", decoding<ZavovozCloudRedditSearchResponse>(),
            R"({"posts":[{"author":"a","created_utc":1,"id":"p","num_comments":3,"permalink":"/r","score":1,)"
            R"("subreddit":"x","title":"T","url":"u"}]})",
            "posts[0].selftext" },
        { "creation time as text", decoding<ZavovozCloudRedditPost>(),
            R"({"author":"a","created_utc":"1","id":"p","num_comments":3,"permalink":"/r","score":1,)"
            R"("selftext":"","subreddit":"x","title":"T","url":"u"})",
            "created_utc" },
        { "header value that is not text", decoding<ZavovozCloudFileUploadTokenResponse>(),
            R"({"uploadUrl":"u","method":"PUT","headers":{"x-size":3},"pathname":"p"})", "headers.x-size" },
        { "subreddit without description", decoding<ZavovozCloudRedditSubreddit>(),
            R"({"name":"x","over18":false,"title":"X"})", "publicDescription" },
        { "resolved invitation with a project that is no UUID", decoding<ZavovozCloudResolvedProjectInvitation>(),
            R"({"canEdit":true,"canManage":false,"invitation":{"id":"i","status":"s"},)"
            R"("organization":{"clerkOrgId":"o","id":"t","name":"T"},"projectId":"nope","role":"viewer"})",
            "projectId" },
        { "capabilities without model", decoding<ZavovozCloudZadCapabilitiesResponse>(),
            R"({"zad":{"available":true,"enabled":true,"modelReady":true}})", "zad.model" },
        { "usage lacking a member", decoding<ZavovozCloudZadUsageSummary>(),
            R"({"includedCredits":1,"periodEnd":2,"periodStart":3,"remainingCredits":4,"reservedCredits":5})",
            "usedCredits" },
        { "session without title", decoding<ZavovozCloudCreateZadSessionResponse>(),
            R"({"session":{"id":)" + id + R"(,"mode":"m","status":"s"}})", "session.title" },
        { "run without start", decoding<ZavovozCloudZadRun>(),
            R"({"id":)" + id + R"(,"sessionId":)" + id + R"(,"status":"s"})", "startedAt" },
        { "strict artifact summary with only an id", decoding<ZavovozCloudZadArtifactSummary>(), R"({"id":)" + id + "}",
            "requiresApproval" },
        { "strict artifact summary with a bad preview", decoding<ZavovozCloudZadArtifactSummary>(),
            R"({"id":)" + id
                + R"(,"requiresApproval":true,"status":"ready","preview":{"projectName":"P","sampleRecordCount":1}})",
            "preview.tableCount" },
        { "artifact without session", decoding<ZavovozCloudZadArtifactResponse>(),
            R"({"artifact":{"artifactType":"blueprint","id":)" + id + R"(,"requiresApproval":true,"status":"ready"}})",
            "artifact.sessionId" },
        { "blueprint without name", decoding<ZavovozCloudZadProjectBlueprint>(), "{}", "projectName" },
        { "field type formula", decoding<ZavovozCloudZadProjectBlueprint>(),
            R"({"projectName":"P","tables":[{"key":"t","name":"T","fields":[{"key":"f","name":"F","type":"formula"}]}]})",
            "tables[0].fields[0].type" },
        { "table without fields", decoding<ZavovozCloudZadProjectBlueprint>(),
            R"({"projectName":"P","tables":[{"key":"t","name":"T"}]})", "tables[0].fields" },
        { "unknown view type", decoding<ZavovozCloudZadView>(),
            R"({"key":"v","name":"V","tableKey":"t","type":"list"})", "type" },
        { "sample value null", decoding<ZavovozCloudZadSampleRecord>(), R"({"tableKey":"t","values":{"a":null}})",
            "values.a" },
        { "sample value of numbers", decoding<ZavovozCloudZadSampleRecord>(),
            R"({"tableKey":"t","values":{"a":[1,2]}})", "values.a" },
        { "sample value empty object", decoding<ZavovozCloudZadSampleRecord>(), R"({"tableKey":"t","values":{"a":{}}})",
            "values.a" },
        { "sample record without table", decoding<ZavovozCloudZadSampleRecord>(), R"({"key":"k"})", "tableKey" },
        { "question without prompt", decoding<ZavovozCloudZadIntake>(), R"({"questions":[{"key":"k"}]})",
            "questions[0].prompt" },
        { "automation artifact without id", decoding<ZavovozCloudZadAutomationArtifactEnvelope>(),
            R"({"artifactType":"automation"})", "id" },
        { "automation artifact with approval as text", decoding<ZavovozCloudZadAutomationArtifactEnvelope>(),
            R"({"artifactType":"automation","id":)" + id + R"(,"requiresApproval":"yes"})", "requiresApproval" },
        { "turn without run", decoding<ZavovozCloudRunAutomationTurnResponse>(), R"({"assistantText":"hi"})", "run" },
        { "turn with a bad artifact", decoding<ZavovozCloudRunAutomationTurnResponse>(),
            R"({"artifact":{"id":)" + id + R"(},"run":)" + run + "}", "artifact.requiresApproval" },
        { "a list where a record belongs", decoding<ZavovozCloudProjectSummary>(), "[]", "" },
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        try {
            refused.decode(parsed(refused.input));
            // Reached only when decode returned without throwing, which means that malformed input
            // was accepted.
            ADD_FAILURE() << "decoded";
        } catch (const CloudDecodingError& failure) {
            // An exact match, so a path cut short or an index off by one fails even though the
            // record was rightly refused. The exception's own text is added to the message.
            EXPECT_EQ(failure.place(), refused.place) << failure.what();
        }
    }
}

// The parts of a blueprint that fail quietly: a malformed preview or blueprint becomes absent
// rather than failing the answer that carries it.
TEST(CloudRecords, dropMalformedPreviewsAndBlueprints)
{
    const QByteArray id = QByteArray("\"") + projectID + "\"";
    // The preview lacks tableCount and becomes absent, while the id alone is enough for the rest
    // of this record. ZavovozCloudZadArtifactSummary is stricter: given the same kind of preview
    // it fails as a whole, at preview.tableCount in the table above.
    const auto summary = decodeCloudJson<ZavovozCloudZadRunArtifactSummary>(
        parsed(R"({"id":)" + id + R"(,"preview":{"projectName":"P","sampleRecordCount":2}})"));
    EXPECT_FALSE(summary.preview.has_value());
    // The trigger is the same as in the kept case below, so it is the action without a kind that
    // sinks the blueprint. The whole blueprint goes, not just that action, and the envelope around
    // it still decodes.
    const auto envelope
        = decodeCloudJson<ZavovozCloudZadAutomationArtifactEnvelope>(parsed(R"({"artifactType":"a","id":)" + id
            + R"(,"automationBlueprint":{"trigger":{"kind":"k"},"actions":[{"x":1}]}})"));
    EXPECT_FALSE(envelope.automationBlueprint.has_value());
    // The counterpart that must survive: a trigger with nothing but a kind is enough for a
    // blueprint, and actions may be missing. Without this case, a decoder that dropped every
    // blueprint would pass the check before it.
    const auto kept = decodeCloudJson<ZavovozCloudZadAutomationArtifactEnvelope>(
        parsed(R"({"artifactType":"a","id":)" + id + R"(,"automationBlueprint":{"trigger":{"kind":"k"}}})"));
    // ASSERT, because the two checks after it read through the optional.
    ASSERT_TRUE(kept.automationBlueprint.has_value());
    // Absent has to stay distinct from empty: the golden table writes an empty watchedFieldKeys
    // back as [], while a missing one is left out.
    EXPECT_FALSE(kept.automationBlueprint->trigger.watchedFieldKeys.has_value());
    // No schedule stays absent. The defaults, daily and interval 1, are filled in only when a
    // schedule object is there, even an empty one.
    EXPECT_FALSE(kept.automationBlueprint->schedule.has_value());

    // One value in each of the five accepted shapes, told apart by their JSON type: 3 becomes the
    // number 3.0 and "3" stays text. An object counts as links once it has linkedRecordKeys, even
    // with an empty list, whereas a bare {} is refused in the table above.
    const auto values = decodeCloudJson<ZavovozCloudZadSampleRecord>(
        parsed(R"({"tableKey":"t","values":{"b":true,"n":3,"s":"3","l":["x"],"k":{"linkedRecordKeys":[]}}})"));
    EXPECT_EQ(values.values.value("b"), ZavovozCloudZadSampleValue(true));
    EXPECT_EQ(values.values.value("n"), ZavovozCloudZadSampleValue(3.0));
    EXPECT_EQ(values.values.value("s"), ZavovozCloudZadSampleValue(QStringLiteral("3")));
    EXPECT_EQ(values.values.value("l"), ZavovozCloudZadSampleValue(QStringList { QStringLiteral("x") }));
    EXPECT_EQ(values.values.value("k"), ZavovozCloudZadSampleValue(ZavovozCloudZadLinkedRecordKeys {}));
}

// These checks set the records' fields by hand instead of decoding them, so they depend on the
// records' own functions and not on the JSON rules.
TEST(CloudRecords, judgeLocksRolesAndRedditScopes)
{
    ZavovozCloudEditLockMetadata lock;
    lock.expiresAt = 1'000;
    lock.holderEmail = QStringLiteral(" a@b.c ");
    // The moment of expiry already counts as expired: with expiresAt at 1000, time 1000 is too
    // late and 999 is still in time.
    EXPECT_TRUE(lock.hasExpired(1'000));
    EXPECT_FALSE(lock.hasExpired(999));
    // The flag outweighs the clock. Time 0 lies well before expiresAt, yet the lock counts as
    // expired once isExpired is set.
    lock.isExpired = true;
    EXPECT_TRUE(lock.hasExpired(0));
    // A display name of nothing but white space counts as missing, so the label falls back to the
    // e-mail address. That is returned as it stands, spaces included, while a usable name is
    // trimmed: " Ann " gives "Ann".
    lock.holderDisplayName = QStringLiteral("  \n");
    EXPECT_EQ(lock.holderLabel(), QStringLiteral(" a@b.c "));
    lock.holderDisplayName = QStringLiteral(" Ann ");
    EXPECT_EQ(lock.holderLabel(), QStringLiteral("Ann"));

    // Summaries that compare equal hash alike, the lock inside included.
    ZavovozCloudProjectSummary first;
    first.id = QUuid(QString::fromLatin1(projectID));
    first.editLock = lock;
    // Copied after the lock was set, so second has a lock of its own that can be changed below
    // without touching first.
    ZavovozCloudProjectSummary second = first;
    EXPECT_EQ(qHash(first), qHash(second));
    // The two summaries now differ only in a member of the nested lock, which has to be enough to
    // make them unequal.
    second.editLock->lockToken = QStringLiteral("t");
    EXPECT_NE(first, second);
    // Three values go in and two remain: the repeated first merges, and second stays apart through
    // its lock token. The merging relies on qHash agreeing with equality, since QSet compares only
    // values whose hashes lead it to the same place.
    EXPECT_EQ(QSet<ZavovozCloudProjectSummary>({ first, first, second }).size(), 2);

    const QUuid id = QUuid::createUuid();
    // The limit itself still fits and one byte more does not. A size that is not known, given as
    // nullopt, is not reported as too large. The id is random because the result must not depend
    // on it.
    EXPECT_FALSE(
        ZavovozCloudMigrationSummary::measured(id, "P", 1, 2, 3, cloudSnapshotByteLimit).exceedsCloudSnapshotLimit);
    EXPECT_TRUE(
        ZavovozCloudMigrationSummary::measured(id, "P", 1, 2, 3, cloudSnapshotByteLimit + 1).exceedsCloudSnapshotLimit);
    EXPECT_FALSE(ZavovozCloudMigrationSummary::measured(id, "P", 1, 2, 3, std::nullopt).exceedsCloudSnapshotLimit);

    // Pins viewer as the first entry of allProjectRoles, so reordering that list fails here.
    EXPECT_EQ(rawValue(allProjectRoles[0]), QStringLiteral("viewer"));
    EXPECT_EQ(rawValue(ZavovozCloudProjectRole::editor), QStringLiteral("editor"));
    EXPECT_EQ(projectRole(QStringLiteral("viewer")), ZavovozCloudProjectRole::viewer);
    // The lookup is case-sensitive and answers unknown text with an empty optional instead of a
    // default role. In the table of refusals, an invitation with the unknown role "owner" fails at
    // role.
    EXPECT_FALSE(projectRole(QStringLiteral("Viewer")).has_value());

    // Only scopes is set on each status, so it alone decides the outcome here. The order of the
    // list does not matter, identity and read by themselves are not enough, and a status that
    // reports no scopes at all is not fully authorized.
    const struct {
        std::optional<QStringList> scopes;
        bool authorized;
    } scopes[] = {
        { QStringList { "mysubreddits", "submit", "read", "identity" }, true },
        { QStringList { "identity", "read" }, false },
        { std::nullopt, false },
    };
    for (const auto& item : scopes) {
        ZavovozCloudRedditStatus status;
        status.scopes = item.scopes;
        // value_or keeps the failure message printable for the case without scopes, which then
        // shows an empty text.
        EXPECT_EQ(status.isFullyAuthorized(), item.authorized)
            << item.scopes.value_or(QStringList()).join(',').toStdString();
    }
}

} // namespace
} // namespace zavovoz::testing
