// The assistant's project flow against the fake cloud service: clarify, review, build and
// open; the texts of failed runs and refused steps; retry and cancel.

#include "CloudBridgeFixture.h"

#include "TestSupport/FakeZadAssistant.h"
#include "Zad/ZadProjectFlow.h"

#include <QJsonDocument>

namespace zavovoz::testing {
namespace {

class ZadProjectFlowTest : public CloudBridgeFixture {
protected:
    void SetUp() override
    {
        CloudBridgeFixture::SetUp();
        answerBootstrap();
        answerProjects({});
        ASSERT_TRUE(waitUntil([&] { return identity.cloudAccount() && accountRefreshSettled(); }, 10000));
        assistant.allow();
        ZadProjectFlow::Services services;
        services.trackScreen = [this](AnalyticsScreen screen) { screens.append(screen); };
        services.reportFailure = [this](ZadProjectStage stage, const std::exception_ptr&) { reports.append(stage); };
        flow = std::make_unique<ZadProjectFlow>(*store, services);
    }
    void TearDown() override
    {
        flow.reset();
        CloudBridgeFixture::TearDown();
    }
    bool settledIn(ZadFlowPhase::Kind kind, int limit = 10000)
    {
        return waitUntil([&] { return flow->phase().kind() == kind && !flow->hasTask(); }, limit);
    }
    void reachReview(const QJsonArray& questions = {})
    {
        assistant.script(questions, FakeZadAssistant::blueprint());
        flow->submitPrompt(QStringLiteral("Track clients and their projects"));
        ASSERT_TRUE(settledIn(questions.isEmpty() ? ZadFlowPhase::Kind::reviewing : ZadFlowPhase::Kind::clarifying));
    }
    std::optional<ZadProjectRunFailure> failure() const
    {
        const ZadProjectRunFailure* failed = flow->phase().failure();
        return failed ? std::optional<ZadProjectRunFailure>(*failed) : std::nullopt;
    }

    FakeZadAssistant assistant { server };
    std::unique_ptr<ZadProjectFlow> flow;
    QList<AnalyticsScreen> screens;
    QList<ZadProjectStage> reports;
};

TEST_F(ZadProjectFlowTest, QuestionsThenReviewThenTheProjectOpensInTheWindow)
{
    const QJsonArray questions { FakeZadAssistant::question(
                                     QStringLiteral("team"), QStringLiteral("Team size?"), { "solo", "small" }, "solo"),
        FakeZadAssistant::question(QStringLiteral("billing"), QStringLiteral("Billing?"), { "hourly" }) };
    reachReview(questions);
    const QJsonObject opened
        = FakeCloudServer::jsonBody(server.requestsTo(QStringLiteral("/api/v1/ai/sessions")).first()).toObject();
    EXPECT_EQ(opened,
        (QJsonObject { { "initialMessage", "Track clients and their projects" }, { "mode", "create_project" } }));
    ASSERT_NE(flow->phase().clarification(), nullptr);
    EXPECT_EQ(flow->phase().clarification()->sessionID, assistant.sessionID);
    ASSERT_EQ(flow->phase().clarification()->questions.size(), 2);
    EXPECT_EQ(flow->phase().clarification()->questions.at(1).key, QStringLiteral("billing"));
    EXPECT_EQ(flow->sessionID(), assistant.sessionID);

    const auto& asked = flow->phase().clarification()->questions;
    flow->submitClarifications({ { asked.at(0), QStringLiteral("small"), QStringLiteral("growing") },
        { asked.at(1), QStringLiteral("monthly"), QString() } });
    EXPECT_EQ(flow->phase().stage(), ZadProjectStage::drafting);
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::reviewing));
    EXPECT_EQ(assistant.messagesSent(),
        QStringList { QStringLiteral("Clarifications:\n- Team size? SMALL (growing)\n- Billing? monthly") });
    EXPECT_EQ(assistant.phasesRun(), (QStringList { "intake", "blueprint" }));
    const ZadReviewModel review = *flow->phase().review();
    EXPECT_EQ(review.artifactID, assistant.blueprintArtifactID);
    EXPECT_EQ(review.blueprint.projectName, QStringLiteral("Studio CRM"));
    EXPECT_EQ(review.workbook.sheets().size(), 2);

    // A name of only spaces keeps the draft's own; the service's name is the one shown.
    flow->accept(QStringLiteral("  \n"));
    EXPECT_EQ(flow->phase().stage(), ZadProjectStage::building);
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().activeZavovozCloudProject().has_value(); }, 15000));
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::idle));
    EXPECT_FALSE(flow->sessionID());
    ASSERT_EQ(requestsTo("POST", QStringLiteral("/api/v1/projects")), 1);
    QJsonObject body;
    for (const auto& request : server.requestsTo(QStringLiteral("/api/v1/projects"))) {
        if (request.method == "POST")
            body = FakeCloudServer::jsonBody(request).toObject();
    }
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("Studio CRM"));
    EXPECT_EQ(body.value(QStringLiteral("aiArtifactId")).toString(),
        assistant.blueprintArtifactID.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->name, QStringLiteral("Studio CRM"));
    EXPECT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Created Studio CRM with Zad"); }));
    ASSERT_TRUE(store->cloudSession().cloudToast().has_value());
    EXPECT_EQ(store->cloudSession().cloudToast()->message, QStringLiteral("Created Studio CRM with Zad."));
    EXPECT_EQ(store->cloudSession().cloudToast()->tone, ZavovozCloudToast::Tone::success);
    EXPECT_TRUE(waitUntil([&] { return store->workbook().sheets().size() == 2; }));
    EXPECT_EQ(screens, (QList<AnalyticsScreen> { AnalyticsScreen::zadClarify, AnalyticsScreen::zadReview }));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ZadProjectFlowTest, AnIntakeWithoutQuestionsDraftsAtOnceAndARefineDraftsAgainInTheSession)
{
    // Asking for clarification with no question to ask counts as no question.
    assistant.script({}, FakeZadAssistant::blueprint());
    const QString lowerSession = assistant.sessionID.toString(QUuid::WithoutBraces).toLower();
    server.succeed("GET", assistant.artifactPath(assistant.intakeArtifactID),
        QJsonObject { { "artifact",
            QJsonObject { { "artifactType", "project_intake" },
                { "id", assistant.intakeArtifactID.toString(QUuid::WithoutBraces) }, { "requiresApproval", true },
                { "sessionId", lowerSession }, { "status", "ready" },
                { "intake", QJsonObject { { "needsClarification", true }, { "questions", QJsonArray {} } } } } } });
    flow->submitPrompt(QStringLiteral("Plan events"));
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::reviewing));
    EXPECT_EQ(screens, QList<AnalyticsScreen> { AnalyticsScreen::zadReview });

    flow->submitRefine(QStringLiteral("Add a Vendors table"));
    EXPECT_EQ(flow->phase().stage(), ZadProjectStage::drafting);
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::reviewing));
    EXPECT_EQ(assistant.messagesSent(), QStringList { QStringLiteral("Add a Vendors table") });
    EXPECT_EQ(assistant.phasesRun(), (QStringList { "intake", "blueprint", "blueprint" }));
    // While a step runs, a second prompt is ignored.
    flow->skipClarifications();
    flow->submitPrompt(QStringLiteral("Something else"));
    EXPECT_EQ(flow->phase().stage(), ZadProjectStage::drafting);
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::reviewing));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/v1/ai/sessions")).size(), 1);
}

TEST_F(ZadProjectFlowTest, FailuresSayWhatWentWrongAndWhere)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        ZadProjectStage stage;
    };
    const Case cases[] = {
        { "not enabled", [&] { assistant.block(QStringLiteral("ai_not_enabled")); },
            QStringLiteral("Zad is not enabled for this environment."), ZadProjectStage::understanding },
        { "blocked for another reason", [&] { assistant.block(QStringLiteral("seats")); },
            QStringLiteral("Zad is not available for this account right now."), ZadProjectStage::understanding },
        { "run timed out", [&] { assistant.failRuns(QStringLiteral("model_timeout")); },
            QStringLiteral("Zad's model took too long to respond. Try again."), ZadProjectStage::understanding },
        { "invalid result", [&] { assistant.failRuns(QStringLiteral("ai_validation_failed")); },
            QStringLiteral("Zad could not produce a valid result from that description. Try rephrasing it."),
            ZadProjectStage::understanding },
        { "another run error", [&] { assistant.failRuns(QStringLiteral("ai_tool_failed")); },
            QStringLiteral("Zad could not finish this request. Try again."), ZadProjectStage::understanding },
        { "no blueprint", [&] { assistant.script({}, std::nullopt); },
            QStringLiteral("Zad finished, but the project details were missing. Try again."),
            ZadProjectStage::drafting },
        { "refused session",
            [&] {
                server.refuse("POST", QStringLiteral("/api/v1/ai/sessions"), 403, QStringLiteral("forbidden"),
                    QStringLiteral("Your team cannot use Zad."));
            },
            QStringLiteral("Your team cannot use Zad."), ZadProjectStage::understanding },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assistant.allow();
        assistant.script({}, FakeZadAssistant::blueprint());
        c.arrange();
        reports.clear();
        flow->submitPrompt(QStringLiteral("Track stock"));
        ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::failed));
        EXPECT_EQ(failure(), (ZadProjectRunFailure { c.message, c.stage }));
        EXPECT_EQ(reports, QList<ZadProjectStage> { c.stage });
    }
}

TEST_F(ZadProjectFlowTest, ARefusedCreationKeepsTheSessionAndRetryDraftsAgain)
{
    reachReview();
    server.refuseNextCreation({ 429, QStringLiteral("rate_limited"), QStringLiteral("Too many projects today.") });
    flow->accept(QStringLiteral("Studio"));
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::failed));
    EXPECT_EQ(
        failure(), (ZadProjectRunFailure { QStringLiteral("Too many projects today."), ZadProjectStage::building }));
    EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());
    EXPECT_EQ(flow->sessionID(), assistant.sessionID);

    flow->retry(QStringLiteral("ignored: the session is kept"));
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::reviewing));
    EXPECT_EQ(assistant.phasesRun(), (QStringList { "intake", "blueprint", "blueprint" }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/v1/ai/sessions")).size(), 1);

    // Without a session a retry starts over from the description.
    assistant.block(QStringLiteral("model_unavailable"));
    flow->backToPrompt();
    flow->retry(QStringLiteral("Track stock"));
    ASSERT_TRUE(settledIn(ZadFlowPhase::Kind::failed));
    EXPECT_EQ(failure()->stage, ZadProjectStage::understanding);
    EXPECT_FALSE(flow->sessionID());
}

TEST_F(ZadProjectFlowTest, AProjectThatOpensEndsTheRunningStepAndKeepsThePhase)
{
    // The intake run answers late: another project opens in the window while it waits.
    assistant.script({}, FakeZadAssistant::blueprint(), 3000);
    flow->submitPrompt(QStringLiteral("Track stock"));
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(assistant.runsPath()).isEmpty(); }, 10000));
    openServiceProject();
    ASSERT_TRUE(store->hasActiveDocument());
    EXPECT_FALSE(flow->hasTask());
    EXPECT_EQ(flow->phase().stage(), ZadProjectStage::understanding);
    pump(3500);
    EXPECT_EQ(flow->phase().stage(), ZadProjectStage::understanding);
    EXPECT_TRUE(server.requestsTo(assistant.artifactPath(assistant.intakeArtifactID)).isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ZadProjectFlowTest, CancelStopsTheStepAndItsLateAnswerChangesNothing)
{
    // The intake run answers late: the flow is cancelled while it waits.
    assistant.script({}, FakeZadAssistant::blueprint(), 300);
    flow->submitPrompt(QStringLiteral("Track stock"));
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(assistant.runsPath()).isEmpty(); }, 10000));
    flow->cancel();
    EXPECT_EQ(flow->phase().kind(), ZadFlowPhase::Kind::cancelled);
    EXPECT_FALSE(flow->sessionID());
    EXPECT_FALSE(flow->hasTask());
    pump(600);
    EXPECT_EQ(flow->phase().kind(), ZadFlowPhase::Kind::cancelled);
    EXPECT_TRUE(server.requestsTo(assistant.artifactPath(assistant.intakeArtifactID)).isEmpty());
    EXPECT_TRUE(reports.isEmpty());

    // Exit leaves the flow idle with no session.
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(
        flow.get(), &ZadProjectFlow::exited, &context, [&] { screens.append(AnalyticsScreen::startScreen); });
    flow->exit();
    EXPECT_EQ(flow->phase().kind(), ZadFlowPhase::Kind::idle);
    EXPECT_EQ(screens.last(), AnalyticsScreen::startScreen);
}

} // namespace
} // namespace zavovoz::testing
