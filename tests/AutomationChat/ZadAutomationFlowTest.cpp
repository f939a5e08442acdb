// The automation chat's conversation against the fake cloud's assistant routes: turns,
// proposals, applying one into the store, failures, one turn at a time, and a new
// conversation that nothing of a cancelled turn reaches.

#include "AutomationChatFixture.h"

#include "Store/Models/CloudSessionModel.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>

namespace zavovoz::testing {
namespace {

using Kind = ZadAutomationPhase::Kind;

// The fake server's session id and a project's id are compared as lowercase text without braces.
// Field tokens inside a template go the other way: the first test expects those in upper case.
QString lower(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toLower(); }

class ZadAutomationFlowTest : public AutomationChatFixture { };

TEST_F(ZadAutomationFlowTest, AFirstTurnSendsTheDigestAndALaterOneOnlyItsText)
{
    const QUuid artifact = scriptProposal();
    // A send of nothing but white space comes first, while the flow is still untouched, so the
    // empty message list and the missing conversation show that it was ignored altogether.
    flow->send(QStringLiteral("  \n "), *store);
    EXPECT_TRUE(flow->messages().isEmpty());
    EXPECT_FALSE(flow->hasConversation());

    flow->send(QStringLiteral("  Tell me about new tasks\n"), *store);
    // Read straight after send returns and before any waiting, so the phase and the conversation
    // flag have to change within the call itself and not when the server answers.
    EXPECT_EQ(flow->phase().kind(), Kind::starting);
    EXPECT_TRUE(flow->hasConversation());
    ASSERT_TRUE(flowSettled());
    EXPECT_EQ(flow->phase().kind(), Kind::idle);
    EXPECT_EQ(flow->sessionID(), assistant.sessionID);

    const QList<QJsonObject> sessions = bodiesTo("POST", assistant.sessionsPath());
    ASSERT_EQ(sessions.size(), 1);
    const QJsonObject opened = sessions.first();
    // The two leading spaces and the trailing newline typed above are gone, both in the request
    // and in the message shown to the user further down.
    EXPECT_EQ(opened.value("initialMessage").toString(), QStringLiteral("Tell me about new tasks"));
    EXPECT_EQ(opened.value("mode").toString(), QStringLiteral("create_automation"));
    EXPECT_FALSE(opened.contains("projectId")) << "a local project names no cloud project";
    const QJsonObject context = opened.value("projectContext").toObject();
    EXPECT_EQ(context.value("projectName").toString(), QStringLiteral("Work"));
    EXPECT_FALSE(context.value("webhookEnabled").toBool());
    const QJsonObject table = context.value("tables").toArray().first().toObject();
    EXPECT_EQ(table.value("key").toString(), QStringLiteral("tasks"));
    // Counted from the loaded table: its record rows, the blank ones too.
    EXPECT_EQ(table.value("recordCount").toInt(), tasksTable().recordIDs().size());
    // Compared as a whole object, so an extra or renamed key in the run request fails here, not
    // just a wrong value.
    EXPECT_EQ(bodiesTo("POST", assistant.runsPath()).first(),
        (QJsonObject { { "phase", "automation" }, { "execution", "background" } }));

    // The user's text, the assistant's, then the proposal in the project's own identifiers.
    ASSERT_EQ(flow->messages().size(), 3);
    EXPECT_EQ(flow->messages().at(0).role, ZadChatMessage::Role::user);
    EXPECT_EQ(flow->messages().at(0).text, QStringLiteral("Tell me about new tasks"));
    EXPECT_EQ(flow->messages().at(1).role, ZadChatMessage::Role::assistant);
    EXPECT_EQ(flow->messages().at(1).text, QStringLiteral("Here is a draft."));
    const ZadChatMessage& proposing = flow->messages().at(2);
    // A proposal's message has neither a role nor a text. Code that lists messages has to look at
    // the proposal before it relies on either of them.
    EXPECT_FALSE(proposing.role);
    EXPECT_TRUE(proposing.text.isEmpty());
    // Has to stop the test when the proposal is missing, because the next line dereferences it.
    ASSERT_TRUE(proposing.proposal);
    const ZadAutomationProposal& proposal = *proposing.proposal;
    EXPECT_EQ(proposal.artifactID, artifact);
    EXPECT_EQ(proposal.name, QStringLiteral("Notify on new task"));
    EXPECT_EQ(proposal.triggerSummary, QStringLiteral("When a record is created in Tasks"));
    EXPECT_EQ(proposal.actionSummaries, QStringList { QStringLiteral("Show a notification with the task's name") });
    EXPECT_EQ(proposal.warnings, QStringList { QStringLiteral("Notifications must be allowed for Zavovoz.") });
    const SpreadsheetSheet tasks = tasksTable();
    EXPECT_EQ(proposal.automation.trigger.tableID, tasks.id());
    // The draft arrives switched off even before it is applied, so accepting it later cannot start
    // it running.
    EXPECT_FALSE(proposal.automation.isEnabled);
    ASSERT_EQ(proposal.automation.actions.size(), 1);
    // The expected token is built from the first field of the loaded table, which shows that the
    // draft names the project's own field id, written in upper case without braces.
    EXPECT_EQ(proposal.automation.actions.first().valueTemplate,
        QStringLiteral("New task: {{field:%1}}")
            .arg(tasks.fieldIDs().first().toString(QUuid::WithoutBraces).toUpper()));

    // A later turn posts into the session and sends no digest.
    assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("   ")) });
    flow->send(QStringLiteral(" And on updates? "), *store);
    // A session already exists, so this turn skips the starting phase that the first one went
    // through.
    EXPECT_EQ(flow->phase().kind(), Kind::awaitingReply);
    ASSERT_TRUE(flowSettled());
    // Requests add up over the whole test: after two turns there is still one session request, but
    // one posted message and two runs.
    EXPECT_EQ(bodiesTo("POST", assistant.sessionsPath()).size(), 1);
    EXPECT_EQ(bodiesTo("POST", assistant.messagesPath()),
        (QList<QJsonObject> { QJsonObject { { "text", "And on updates?" } } }));
    EXPECT_EQ(bodiesTo("POST", assistant.runsPath()).size(), 2);
    // A reply of only white space adds nothing.
    ASSERT_EQ(flow->messages().size(), 4);
    EXPECT_EQ(flow->messages().last().text, QStringLiteral("And on updates?"));
}

TEST_F(ZadAutomationFlowTest, AProjectStillOpeningIsCountedOnceItsRecordsAreIn)
{
    SpreadsheetSheet big
        = typedTable(QStringLiteral("Orders"), { { QStringLiteral("Number"), SheetColumnType::text } });
    // Rows 2 to 121 are filled below, which makes 120 records. The digest is expected to say 120,
    // so the hint of 121, which also covers row 1, must not be passed on as the count.
    big.setRowCountHint(121);
    for (qint64 row = 2; row <= 121; ++row)
        big.mutableCells().insert({ row, 1 }, Cell::fromRawValue(QString::number(row)));
    big.normalizeViews();
    const QUuid orders = repository->createProject(Workbook(1, QStringLiteral("Shop"), { big }, 0, {}, {}));
    // A store whose whole-workbook load waits for the test.
    auto release = std::make_shared<std::atomic_bool>(false);
    // Takes the place of the fixture's store. The flow needs no rebuilding, because the store is
    // handed to it with each send. The loader holds the release flag through a shared pointer, so
    // the flag outlives the test body if an assertion leaves it early.
    store = builder()
                .loadWorkbook([release](const QString& libraryPath, const QUuid& projectID) {
                    // The wait ends after 20,000 ms in steps of 10 ms, so a test that fails before
                    // the release does not block the loader forever. It must run off the test's
                    // thread, since the test sets the flag only after it has seen the loading
                    // state.
                    for (int waited = 0; !release->load() && waited < 20'000; waited += 10)
                        QThread::msleep(10);
                    return ProjectRepository(ProjectRepository::Location::libraryFile, libraryPath)
                        .loadWorkbook(projectID);
                })
                .build();
    store->openProject(orders, QStringLiteral("Opened"));
    // Both conditions matter: the project has to be the active one while its records are still
    // missing. Without the second, the send below could meet a finished project and prove nothing
    // about waiting.
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == orders && store->isFullWorkbookLoading(); }));
    // Sent while only the shell is open: the digest waits for the records.
    flow->send(QStringLiteral("Count my orders"), *store);
    EXPECT_EQ(flow->phase().kind(), Kind::starting);
    // The condition never holds, so this is a plain pause of 200 ms in which a session request
    // sent too early would show up. Its false result is expected and therefore not checked.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(server.requestsTo(assistant.sessionsPath()).isEmpty());
    release->store(true);
    ASSERT_TRUE(flowSettled());
    const QList<QJsonObject> sessions = bodiesTo("POST", assistant.sessionsPath());
    ASSERT_EQ(sessions.size(), 1);
    const QJsonObject context = sessions.first().value("projectContext").toObject();
    EXPECT_EQ(context.value("projectName").toString(), QStringLiteral("Shop"));
    EXPECT_EQ(context.value("tables").toArray().first().toObject().value("recordCount").toInt(), 120);
}

TEST_F(ZadAutomationFlowTest, TheSessionOfACloudProjectCarriesItsIdentifier)
{
    // Opening the cloud project changes two parts of the session request compared with the local
    // project of the first test: the project id appears, and the digest reports the webhook as
    // enabled.
    const ZavovozCloudActiveProject project = openCloudProject();
    flow->send(QStringLiteral("Remind me"), *store);
    ASSERT_TRUE(flowSettled());
    const QList<QJsonObject> sessions = bodiesTo("POST", assistant.sessionsPath());
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions.first().value("projectId").toString(), lower(project.id));
    EXPECT_TRUE(sessions.first().value("projectContext").toObject().value("webhookEnabled").toBool());
}

TEST_F(ZadAutomationFlowTest, AcceptingAProposalAddsADisabledAutomationWhetherOrNotTheReportArrives)
{
    // Both passes use the same store, so the second starts with the automation added by the first.
    // That is why the counts are taken relative to a value read anew in each pass.
    for (const bool reportFails : { false, true }) {
        SCOPED_TRACE(reportFails ? "report fails" : "report arrives");
        // Drops the previous pass's messages, so the count of three below holds in both passes.
        flow->startNewConversation();
        const QUuid artifact = scriptProposal();
        if (reportFails)
            assistant.failApply(artifact);
        flow->send(QStringLiteral("Notify me"), *store);
        ASSERT_TRUE(flowSettled());
        ASSERT_EQ(flow->messages().size(), 3);
        const qsizetype before = store->workbook().automations().size();
        QSignalSpy added(flow.get(), &ZadAutomationFlow::automationAdded);
        int applied = 0;
        // The callback counts its calls instead of setting a flag, so a second call, for example
        // one more after a failed report, would be noticed.
        flow->apply(*flow->messages().last().proposal, *store, [&] { ++applied; });
        EXPECT_EQ(flow->phase().kind(), Kind::applying);
        // Nothing else starts while it applies.
        flow->send(QStringLiteral("Another"), *store);
        ASSERT_TRUE(flowSettled());

        EXPECT_EQ(applied, 1);
        ASSERT_EQ(store->workbook().automations().size(), before + 1);
        const Automation automation = store->workbook().automations().last();
        EXPECT_EQ(automation.name, QStringLiteral("Notify on new task"));
        EXPECT_FALSE(automation.isEnabled);
        EXPECT_EQ(automation.trigger.tableID, tasksTable().id());
        // Orders count from zero, so the old number of automations is the order of the new last
        // one: with one automation present, the added one gets order 1.
        EXPECT_EQ(automation.order, before);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added.first().first().toUuid(), automation.id);
        EXPECT_EQ(store->statusText(), QStringLiteral("Created automation with Zad"));
        // One request is expected in the failing pass too, so a refused report is neither repeated
        // nor allowed to undo the automation already in the store.
        EXPECT_EQ(server.requestsTo(assistant.applyPath(artifact)).size(), 1);
        EXPECT_EQ(flow->phase().kind(), Kind::idle);
        // The proposal gives way to the confirmation; the conversation goes on in its session.
        ASSERT_EQ(flow->messages().size(), 3);
        EXPECT_FALSE(flow->messages().at(1).proposal);
        EXPECT_EQ(flow->messages().last().text,
            QStringLiteral(
                "Added “Notify on new task” to your automations — review and turn it on when you’re ready."));
        EXPECT_EQ(flow->sessionID(), assistant.sessionID);
    }
}

TEST_F(ZadAutomationFlowTest, AProposalTheProjectRefusesStaysAndCallsNothing)
{
    const QUuid artifact = scriptProposal();
    flow->send(QStringLiteral("Notify me"), *store);
    ASSERT_TRUE(flowSettled());
    // Copied out of the message list, so that the value passed to apply does not depend on what
    // happens to that list while another project is opened.
    const ZadAutomationProposal proposal = *flow->messages().last().proposal;
    // The proposal was drafted for the local project, but the store now shows a cloud project that
    // may not be edited. The refusal has to come from the project before anything is reported to
    // the server, hence the empty request list below.
    openCloudProject(/*canEdit=*/false);
    int applied = 0;
    flow->apply(proposal, *store, [&] { ++applied; });
    ASSERT_TRUE(flowSettled());
    EXPECT_EQ(flow->phase(), ZadAutomationPhase::failed(ZadAutomationFlow::refusedApplyText()));
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(store->workbook().automations().isEmpty());
    EXPECT_TRUE(server.requestsTo(assistant.applyPath(artifact)).isEmpty());
    EXPECT_TRUE(flow->messages().last().proposal);
}

TEST_F(ZadAutomationFlowTest, WhatEachAnswerAddsAndHowFailuresRead)
{
    struct Case {
        const char* name;
        std::function<void(FakeZadAutomationAssistant&, FakeCloudServer&)> script;
        ZadAutomationPhase phase;
        QStringList texts; // after the user's message; "<proposal>" for a proposal
        bool keepsSession;
    };
    // Two cases share this id and therefore one artifact route. The case that refuses the route
    // comes first, and the draft set by the later case has to replace that refusal.
    const QUuid artifact = QUuid::createUuid();
    const QList<Case> cases {
        { "failed run",
            [](FakeZadAutomationAssistant& fake, FakeCloudServer&) {
                // A known error code is turned into a sentence of the app's own; the raw code must
                // not appear in the phase.
                fake.answerTurns({ FakeZadAutomationAssistant::failedTurn(QStringLiteral("model_unavailable")) });
            },
            ZadAutomationPhase::failed(QStringLiteral("Zad's model is not available right now. Try again shortly.")),
            {}, true },
        { "run that never ends",
            [](FakeZadAutomationAssistant& fake, FakeCloudServer&) { fake.answerTurns({ fake.runningTurn() }); },
            ZadAutomationPhase::failed(QStringLiteral("Zad took too long to respond. Try again.")), {}, true },
        { "session refused",
            [](FakeZadAutomationAssistant& fake, FakeCloudServer& server) {
                // Here the server's own message is shown unchanged, and since no session was
                // created, none is kept.
                server.refuse("POST", fake.sessionsPath(), 503, QStringLiteral("unavailable"),
                    QStringLiteral("The assistant is resting."));
            },
            ZadAutomationPhase::failed(QStringLiteral("The assistant is resting.")), {}, false },
        { "artifact that cannot load",
            [artifact](FakeZadAutomationAssistant& fake, FakeCloudServer& server) {
                // An artifact that fails to load does not fail the turn: the reply's text stays,
                // the failure is added as a further message, and the server's word "Broken" is not
                // shown.
                fake.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Drafted."), artifact) });
                server.refuse("GET", fake.artifactPath(artifact), 500, QStringLiteral("internal_error"),
                    QStringLiteral("Broken"));
            },
            ZadAutomationPhase(), { QStringLiteral("Drafted."), ZadAutomationFlow::loadFailureText() }, true },
        { "artifact without a blueprint",
            [artifact](FakeZadAutomationAssistant& fake, FakeCloudServer&) {
                // With neither a reply text nor a blueprint there is nothing to show, so the list
                // ends with the user's message and the turn still counts as finished.
                fake.answerTurns({ FakeZadAutomationAssistant::turn(std::nullopt, artifact) });
                fake.draft(artifact, std::nullopt, FakeZadAutomationAssistant::notifyPreview());
            },
            ZadAutomationPhase(), {}, true },
    };
    for (const Case& scripted : cases) {
        SCOPED_TRACE(scripted.name);
        // Puts the session route back to success, as the refusal set by one case would otherwise
        // last into the cases after it. It has to run before the case's script, or it would wipe
        // out the refusal that script sets up.
        server.succeed("POST", assistant.sessionsPath(),
            QJsonObject { { "session",
                QJsonObject { { "id", lower(assistant.sessionID) }, { "mode", "create_automation" },
                    { "status", "active" }, { "title", "Automation" } } } });
        flow->startNewConversation();
        scripted.script(assistant, server);
        flow->send(QStringLiteral("Do something"), *store);
        ASSERT_TRUE(flowSettled());
        EXPECT_EQ(flow->phase(), scripted.phase);
        QStringList texts;
        // Starts at 1 to skip the user's own message, which stays in the list whether the turn
        // succeeds or fails.
        for (qsizetype i = 1; i < flow->messages().size(); ++i)
            texts.append(flow->messages().at(i).proposal ? QStringLiteral("<proposal>") : flow->messages().at(i).text);
        EXPECT_EQ(texts, scripted.texts);
        EXPECT_EQ(flow->sessionID().has_value(), scripted.keepsSession);
        EXPECT_TRUE(flow->hasConversation());
    }
}

TEST_F(ZadAutomationFlowTest, AProposalWithoutAPreviewTakesTheBlueprintsTexts)
{
    scriptProposal(QStringLiteral("Drafted."), /*withPreview=*/false);
    flow->send(QStringLiteral("Notify me"), *store);
    ASSERT_TRUE(flowSettled());
    const ZadAutomationProposal proposal = *flow->messages().last().proposal;
    EXPECT_EQ(proposal.name, QStringLiteral("Notify on new task"));
    EXPECT_EQ(proposal.explanation, QStringLiteral("Shows a notification for every new task."));
    EXPECT_EQ(proposal.assumptions, QStringList { QStringLiteral("Tasks are added one at a time.") });
    // The blueprint has no wording for the trigger or the actions, so these stay empty and are not
    // filled from the name or the explanation.
    EXPECT_TRUE(proposal.triggerSummary.isEmpty());
    EXPECT_TRUE(proposal.actionSummaries.isEmpty());
}

TEST_F(ZadAutomationFlowTest, ASecondSendWhileATurnRunsIsRefused)
{
    // The delay of 300 ms keeps the turn open long enough to try two more sends at different
    // moments: one directly after the first, and one after the run has reached the server.
    assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Slow answer"), std::nullopt, 300) });
    flow->send(QStringLiteral("First"), *store);
    flow->send(QStringLiteral("Second"), *store);
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(assistant.runsPath()).isEmpty(); }));
    flow->send(QStringLiteral("Third"), *store);
    ASSERT_TRUE(flowSettled());
    // Refused sends leave no trace. Of three texts only the first appears, next to its answer, and
    // the refused ones are not queued for later either.
    ASSERT_EQ(flow->messages().size(), 2);
    EXPECT_EQ(flow->messages().first().text, QStringLiteral("First"));
    EXPECT_EQ(flow->messages().last().text, QStringLiteral("Slow answer"));
    EXPECT_EQ(server.requestsTo(assistant.sessionsPath()).size(), 1);
    EXPECT_EQ(server.requestsTo(assistant.runsPath()).size(), 1);
    EXPECT_TRUE(server.requestsTo(assistant.messagesPath()).isEmpty());
}

TEST_F(ZadAutomationFlowTest, ANewConversationStartsEmptyWhateverTheCancelledTurnWasDoing)
{
    // Cancelled while the session is being created, then while the run is awaited.
    for (const bool duringSession : { true, false }) {
        SCOPED_TRACE(duringSession ? "creating the session" : "awaiting the run");
        const QUuid artifact = QUuid::createUuid();
        assistant.draft(artifact, FakeZadAutomationAssistant::notifyBlueprint());
        // The delay decides where the turn gets caught. With 300 ms the session's answer is still
        // on its way when the test cancels; with 0 the turn moves on to the run, whose own answer
        // takes 300 ms.
        assistant.delaySession(duringSession ? 300 : 0);
        assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Late"), artifact, 300) });
        // The server remembers the requests of the earlier pass, so the wait below looks for
        // growth over these counts and not for a first request.
        const qsizetype sessionsBefore = server.requestsTo(assistant.sessionsPath()).size();
        const qsizetype runsBefore = server.requestsTo(assistant.runsPath()).size();
        flow->send(QStringLiteral("Notify me"), *store);
        ASSERT_TRUE(waitUntil([&] {
            return duringSession ? server.requestsTo(assistant.sessionsPath()).size() > sessionsBefore
                                 : server.requestsTo(assistant.runsPath()).size() > runsBefore;
        }));
        // Falls between a request and its delayed answer: the server has seen the request, but the
        // flow has not yet received the reply.
        flow->startNewConversation();
        EXPECT_TRUE(flow->messages().isEmpty());
        EXPECT_EQ(flow->phase().kind(), Kind::idle);
        EXPECT_FALSE(flow->sessionID());
        EXPECT_FALSE(flow->maps());
        EXPECT_FALSE(flow->hasConversation());
        // Long enough for the delayed answers to arrive and be dropped.
        waitUntil([] { return false; }, 700);
        EXPECT_TRUE(flow->messages().isEmpty());
        EXPECT_EQ(flow->phase().kind(), Kind::idle);
        EXPECT_FALSE(flow->sessionID());
        // A cancelled turn that kept going would next fetch its draft, so an untouched artifact
        // route shows that it stopped, not merely that its result was hidden.
        EXPECT_TRUE(server.requestsTo(assistant.artifactPath(artifact)).isEmpty());
    }
    // The next send opens a session of its own.
    assistant.delaySession(0);
    assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Fresh")) });
    const qsizetype sessionsBefore = server.requestsTo(assistant.sessionsPath()).size();
    flow->send(QStringLiteral("Again"), *store);
    ASSERT_TRUE(flowSettled());
    // One more session request, and not a message posted into the old session, shows that the
    // cancelled conversation's session was really given up.
    EXPECT_EQ(server.requestsTo(assistant.sessionsPath()).size(), sessionsBefore + 1);
    ASSERT_EQ(flow->messages().size(), 2);
    EXPECT_EQ(flow->messages().last().text, QStringLiteral("Fresh"));
}

TEST_F(ZadAutomationFlowTest, FailuresAreWordedByTheirOwnSentenceFirst)
{
    EXPECT_EQ(
        ZadAutomationFlow::failureMessage(std::make_exception_ptr(cloud::ZavovozCloudClientError::notConnected())),
        QStringLiteral("Sign in to Zavovoz Cloud first."));
    // A standard exception without a sentence of the app's own is shown by its what() text.
    EXPECT_EQ(ZadAutomationFlow::failureMessage(std::make_exception_ptr(std::runtime_error("socket closed"))),
        QStringLiteral("socket closed"));
    // An int carries no text at all, so this is the case that reaches the fallback sentence.
    EXPECT_EQ(ZadAutomationFlow::failureMessage(std::make_exception_ptr(42)), ZadAutomationFlow::fallbackFailureText());
}

} // namespace
} // namespace zavovoz::testing
