// The store's app automation queue on a real project file, with HTTP steps sent over loopback
// to a fake server and a local model the test holds: at most four requests at once and the
// fifth when one ends; one request that needs the model at a time, with nothing overtaking the
// one held back; a failed step ends its automation only, and every request's job row ends
// succeeded or failed with its verdict; a drain abandoned by closing the project leaves the
// next drain alone.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Store/AutomationRuns/EngineAutomationServices.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Services/Notifier.h"
#include "TestSupport/FakeHttpServer.h"

#include <QMutex>
#include <QSemaphore>
#include <atomic>

namespace zavovoz::testing {
namespace {

// A model whose answers the test releases one at a time; counts the calls under way.
class HeldLocalAIModel final : public LocalAIModel {
public:
    // Blocks the caller on the semaphore until the test calls release(), so it has to run off the
    // test's thread. The cancellation token is ignored: a started call returns only after a
    // release, and a test that starts one must release it before it can wait for the drain to end.
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken&) override
    {
        // The increment returns the count with this call included, so a lone call records 1 and
        // two overlapping calls would record 2.
        const int running = ++m_running;
        m_mostAtOnce = std::max(m_mostAtOnce.load(), running);
        ++m_started;
        {
            // The lock covers only the two appends and is dropped before the semaphore wait. Held
            // across the wait, it would make requests() block for as long as a call is held.
            QMutexLocker lock(&m_mutex);
            m_prompts.append(request.userPrompt);
            m_requests.append(request);
        }
        m_release.acquire();
        --m_running;
        LocalAIResponse response;
        response.text = QStringLiteral("  answer to ") + request.userPrompt + QStringLiteral("\n");
        return response;
    }
    // Adds one permit, which lets one call through. A release made before the call arrives is kept
    // by the semaphore and not lost.
    void release() { m_release.release(); }
    int started() const { return m_started; }
    int mostAtOnce() const { return m_mostAtOnce; }
    QList<LocalAIRequest> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    std::atomic<int> m_running { 0 };
    std::atomic<int> m_mostAtOnce { 0 };
    std::atomic<int> m_started { 0 };
    QSemaphore m_release;
    // Mutable because requests() is const and still has to lock; it returns a copy taken under the
    // lock.
    mutable QMutex m_mutex;
    QStringList m_prompts;
    QList<LocalAIRequest> m_requests;
};

// The cell runs as far as the queue sees them: whether an AI prompt run is in progress.
class HeldCellRuns final : public CellRunServices {
public:
    // Keeps a reference to the caller's flag, not its value, so a test that flips the flag changes
    // the next isLocalAIRunning() answer without rebuilding the store.
    explicit HeldCellRuns(bool& running)
        : m_running(running)
    {
    }
    bool parsesAIPrompt(const QString&) const override { return false; }
    bool parsesCheckURL(const QString&) const override { return false; }
    void startLocalAIRun(const QList<TableCell>&, const QString&) override { }
    void startCheckURLRun(const QList<TableCell>&, const QString&) override { }
    bool isLocalAIRunning() const override { return m_running; }

private:
    bool& m_running;
};

// Each test describes its automations through openProject(), sets them off with rename() and then
// checks four views of the result: the status line, the run history, the job rows in the project
// file, and what the fake server, model and notifier counted.
class AppAutomationQueueTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the model and notifier exist before the store is built,
        // because the factories passed to the builder hand them on.
        StoreFixture::SetUp();
        model = std::make_shared<HeldLocalAIModel>();
        notifier = std::make_shared<MockNotifier>();
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .automations([this](StoreContext& context) {
                        EngineAutomationOptions options;
                        // The lambda looks at noModel and model each time it is called, not when
                        // the store is built. A null pointer is how it says that no model can run.
                        options.performers.localAIModel
                            = [this] { return noModel ? std::shared_ptr<LocalAIModel>() : model; };
                        options.performers.notifier = notifier;
                        return std::make_unique<EngineAutomationServices>(context, options);
                    })
                    .cellRuns([this](StoreContext&) { return std::make_unique<HeldCellRuns>(aiCellRunning); })
                    .build();
        server.answer("GET", QStringLiteral("/hook"), { 200, {}, "hooked", 0 });
        server.answer("GET", QStringLiteral("/broken"), { 500, {}, "down", 0 });
    }

    static AutomationAction step(AutomationActionKind kind, const QString& valueTemplate)
    {
        AutomationAction action = AutomationAction::make();
        action.kind = kind;
        action.valueTemplate = valueTemplate;
        action.isSelected = true;
        return action;
    }

    // Runs when Name of a Tasks record changes.
    Automation automation(const QString& name, const QList<AutomationAction>& steps, qint64 order) const
    {
        // Reads the table and field ids from tasks, so it may be called only once tasks has its
        // stable identifiers; this is why openProject() takes a callback and not a finished list.
        // The steps must not be empty, since the first one is also copied into action.
        Automation made;
        made.id = QUuid::createUuid();
        made.name = name;
        made.isEnabled = true;
        made.order = order;
        made.trigger.kind = AutomationTriggerKind::recordUpdated;
        made.trigger.tableID = tasks.id();
        made.trigger.isSelected = true;
        // Watches column 1 (Name) alone, the column that rename() writes.
        made.trigger.watchedFieldIDs = QList<QUuid> { *tasks.fieldID(1) };
        made.actions = steps;
        made.action = steps.constFirst();
        return made;
    }

    QString url(const QString& path) const { return server.baseURL().toString() + path; }

    // Tasks (Name, Status; Ada) with the automations `make` builds on it; opened.
    void openProject(const std::function<QList<Automation>()>& make)
    {
        // The order matters: build the sheet, fill it, give it identifiers, build the automations
        // that refer to those identifiers, then write the project and open it.
        tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
        tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        tasks.ensureStableIdentifiers();
        // Kept in the member as well as in the project, because jobRows() looks rows up by these
        // ids and jobsEnded() compares against their number.
        automations = make();
        projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, automations, {}));
        openLoaded(projectID);
    }

    // Edits through the store as a user's edit would, at the same row and column where
    // openProject() put Ada; the change of Name is what triggers the automations.
    void rename(const QString& name) { store->editing().setCellValue(name, ViewCell(2, 1)); }
    bool drained() const { return !store->automationServices().hasAppAutomationRun(); }
    // Every automation's job row has ended and the drain with it.
    bool jobsEnded() const
    {
        // The size check is needed because all_of is true for an empty list, so a job whose row is
        // not there yet would pass. It expects one row per automation: after a second rename in a
        // project with one automation there are 2 rows against 1, and this never becomes true.
        const QStringList rows = jobRows();
        return drained() && rows.size() == automations.size()
            && std::all_of(rows.cbegin(), rows.cend(), [](const QString& row) {
                   return row.startsWith(QStringLiteral("succeeded|")) || row.startsWith(QStringLiteral("failed|"));
               });
    }

    // status|error of the job row of each automation, in the order given.
    QStringList jobRows() const
    {
        QStringList rows;
        // Opens the project file anew on each call, so the rows show what has been written to it
        // and not what the store holds in memory.
        ProjectDatabase database = repository->openProjectDatabase(repository->projectLocation(projectID).dbPath);
        for (const Automation& made : automations) {
            // One query per automation keeps the result in the order of the list, whatever order
            // the jobs ended in. Several rows of one automation come oldest first, with rowid
            // settling equal creation times.
            database.connection().query(
                QStringLiteral("SELECT status, error_message FROM automation_jobs WHERE automation_id = ? "
                               "ORDER BY created_at, rowid"),
                { SqlValue::uuid(made.id) }, [&](const SqliteRow& row) {
                    // A null error becomes empty text, so a job that succeeded reads "succeeded|"
                    // with nothing after the bar.
                    rows.append(row.text(0) + QLatin1Char('|') + (row.value(1).isNull() ? QString() : row.text(1)));
                });
        }
        return rows;
    }

    // status|message|rendered value of each history row of `name`, oldest first.
    QStringList history(const QString& name) const
    {
        QStringList rows;
        const QList<AutomationRunLogItem> log = store->automations().automationRunLog(std::nullopt, 100);
        // Walks the log backwards to put the oldest row first.
        for (auto item = log.crbegin(); item != log.crend(); ++item) {
            // Rows are matched by name and not by id, so automations within one test need
            // different names.
            if (item->automationName == name)
                rows.append(item->status + QLatin1Char('|') + item->errorMessage.value_or(QString()) + QLatin1Char('|')
                    + item->renderedValue.value_or(QString()));
        }
        return rows;
    }

    FakeHttpServer server;
    std::shared_ptr<HeldLocalAIModel> model;
    bool noModel = false; // no local model can run
    bool aiCellRunning = false; // an AI prompt run of cells is in progress
    std::shared_ptr<MockNotifier> notifier;
    SpreadsheetSheet tasks;
    QList<Automation> automations;
    QUuid projectID;
};

TEST_F(AppAutomationQueueTest, FourRequestsRunAtOnceAndTheFifthStartsWhenOneEnds)
{
    // The delay keeps the first four requests open while the checks on the queue below run; with
    // an immediate answer the fifth could start before they are made.
    server.answer("GET", QStringLiteral("/slow"), { 200, {}, "late", 2500 });
    openProject([&] {
        QList<Automation> hooks;
        for (int i = 0; i < 5; ++i)
            hooks.append(automation(QStringLiteral("Hook %1").arg(i),
                { step(AutomationActionKind::httpRequest, url(QStringLiteral("/slow"))) }, i));
        return hooks;
    });

    rename(QStringLiteral("Ann"));
    ASSERT_TRUE(server.waitForRequests(4, 20000));
    // The four requests under way have left the queue, so only the fifth is counted here.
    EXPECT_EQ(store->automations().appAutomationRunQueue().size(), 1);
    ASSERT_TRUE(store->automations().runtime().automationQueueProgress());
    // The same figures make up the status text: 4 started, none completed or failed, 1 still
    // queued, shown as "0 of 4, 1 queued". The total of 4 leaves out the one that waits.
    EXPECT_EQ(*store->automations().runtime().automationQueueProgress(), (AutomationQueueProgressState { 4, 0, 0, 1 }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Running automation 0 of 4, 1 queued"));
    // Hook 4 has sent nothing yet, but an automation waiting in the queue already counts as
    // running.
    EXPECT_TRUE(store->automations().isAutomationRunning(automations.at(4).id));

    // The server counts requests from the start of the test, so 5 means one more than the four
    // seen above.
    ASSERT_TRUE(server.waitForRequests(5, 20000));
    ASSERT_TRUE(waitUntil([&] { return drained(); }, 30000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation queue finished: 5 completed"));
    // Each row ends once its run history is in the file.
    EXPECT_TRUE(waitUntil([&] { return jobRows() == QStringList(5, QStringLiteral("succeeded|")); }, 30000))
        << jobRows().join(u' ').toStdString();
    // Once the drain is over the progress is absent altogether, not a state filled with zeros.
    EXPECT_FALSE(store->automations().runtime().automationQueueProgress());
    EXPECT_FALSE(store->aiRun().isLocalAIRunActive());
    EXPECT_FALSE(store->automations().isAutomationRunning(automations.at(4).id));
    EXPECT_TRUE(store->automations().hasUnseenAutomationRun(automations.at(4).id));
}

TEST_F(AppAutomationQueueTest, OneModelRequestRunsAtATimeAndNothingOvertakesTheOneHeldBack)
{
    openProject([&] {
        const QString name = AutomationTemplateRenderer::fieldToken(*tasks.fieldID(1));
        return QList<Automation> { automation(QStringLiteral("Ask first"),
                                       { step(AutomationActionKind::useAI, QStringLiteral("first ") + name) }, 0),
            automation(QStringLiteral("Ask second"),
                { step(AutomationActionKind::useAI, QStringLiteral("second ") + name) }, 1),
            automation(
                QStringLiteral("Hook"), { step(AutomationActionKind::httpRequest, url(QStringLiteral("/hook"))) }, 2) };
    });

    rename(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return model->started() == 1; }, 20000));
    // Gives the event loop time to start the second request or the hook by mistake; checking at
    // once would pass even if the queue were about to start them.
    runEventLoop(300);
    // The second waits for the model, and the hook behind it waits too.
    EXPECT_EQ(model->started(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(store->automations().appAutomationRunQueue().size(), 2);

    model->release();
    // One release frees the model for the second question, and the hook then starts beside it
    // without waiting for that answer, because it does not need the model.
    ASSERT_TRUE(waitUntil([&] { return model->started() == 2 && server.requests().size() == 1; }, 20000));
    // The second call is still blocked in generate(), so the drain cannot end without this
    // release.
    model->release();
    ASSERT_TRUE(waitUntil([&] { return drained(); }, 20000));

    EXPECT_EQ(model->mostAtOnce(), 1);
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation queue finished: 3 completed"));
    // The history holds the rendered prompt, with Name replaced by Ann, and not the model's
    // answer, which would begin with "answer to".
    EXPECT_EQ(history(QStringLiteral("Ask first")), QStringList { QStringLiteral("succeeded||first Ann") });
    // Read after the drain, when both calls have returned: the model raises its started count
    // before it stores the request, so that count alone does not promise an entry here.
    const QList<LocalAIRequest> requests = model->requests();
    ASSERT_EQ(requests.size(), 2);
    // Pins the length of the system prompt, not its words, so rewording the prompt usually means
    // changing this number too.
    EXPECT_EQ(requests.at(0).systemPrompt.size(), 138);
    EXPECT_EQ(requests.at(0).maxOutputTokens, 768);
    EXPECT_EQ(requests.at(0).temperature, 0.0);
    EXPECT_EQ(requests.at(0).responseFormat, AIResponseFormat::text);
}

TEST_F(AppAutomationQueueTest, AFailedStepEndsItsAutomationAndEveryJobEndsWithItsVerdict)
{
    QUuid fetchID;
    openProject([&] {
        // Built before the list because the second step's template has to name this step's id to
        // read its output.
        AutomationAction fetch = step(AutomationActionKind::httpRequest, url(QStringLiteral("/hook")));
        fetchID = fetch.id;
        const QString fetched = AutomationTemplateRenderer::stepOutputToken(fetchID);
        return QList<Automation> {
            automation(QStringLiteral("Chain"),
                { fetch, step(AutomationActionKind::showNotification, QStringLiteral("Got ") + fetched),
                    step(AutomationActionKind::httpRequest, url(QStringLiteral("/broken"))),
                    step(AutomationActionKind::showNotification, QStringLiteral("never")) },
                0),
            automation(
                QStringLiteral("Tell"), { step(AutomationActionKind::showNotification, QStringLiteral("Second")) }, 1),
        };
    });

    rename(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return jobsEnded(); }, 20000));

    // The steps of one run share its start, so the history is compared without its order.
    QStringList chain = history(QStringLiteral("Chain"));
    // Four steps leave three rows: the fetch, the first notification and the broken request. The
    // step after the failure never starts and writes no row.
    ASSERT_EQ(chain.size(), 3) << store->statusText().toStdString();
    // Sorting gives fixed places: "failed" comes before "succeeded", and of the two that succeeded
    // "Got HTTP" comes before "HTTP request" because G sorts before H.
    chain.sort();
    EXPECT_TRUE(chain.at(0).startsWith(QStringLiteral("failed|HTTP request failed with status 500: down|")))
        << chain.at(0).toStdString();
    // The notification read the formatted response of the first step, not the bare body.
    EXPECT_TRUE(chain.at(1).startsWith(QStringLiteral("succeeded||Got HTTP response\nURL: ")))
        << chain.at(1).toStdString();
    EXPECT_TRUE(chain.at(1).endsWith(QStringLiteral("Body:\nhooked")));
    EXPECT_TRUE(chain.at(2).startsWith(QStringLiteral("succeeded||HTTP request\nMethod: GET\n")));
    EXPECT_EQ(history(QStringLiteral("Tell")), QStringList { QStringLiteral("succeeded||Second") });
    // One from Chain ("Got ...") and one from Tell ("Second"); the "never" step would make it
    // three.
    EXPECT_EQ(notifier->shownCount(), 2);
    // The job row carries a general verdict, while the HTTP status and body are found only in the
    // step's history row. Chain fails as a whole although two of its steps succeeded.
    EXPECT_EQ(jobRows(),
        (QStringList { QStringLiteral("failed|Automation did not complete"), QStringLiteral("succeeded|") }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation queue finished: 1 completed, 1 failed"));
}

TEST_F(AppAutomationQueueTest, ADrainAbandonedByClosingTheProjectLeavesTheNextDrainAlone)
{
    server.answer("GET", QStringLiteral("/slow"), { 200, {}, "late", 2000 });
    openProject([&] {
        return QList<Automation> { automation(
            QStringLiteral("Slow"), { step(AutomationActionKind::httpRequest, url(QStringLiteral("/slow"))) }, 0) };
    });
    rename(QStringLiteral("Ann"));
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    bool closed = false;
    // Closing reports its end through the callback, so the test turns the event loop until the
    // flag is set before it opens the project again.
    store->closeActiveDocument([&](bool done) { closed = done; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, 30000));
    // The queue counts as idle as soon as the project is closed, although the server may not have
    // answered the first request yet.
    EXPECT_FALSE(store->automationServices().hasAppAutomationRun());

    // The next drain is still running when the old request's answer comes back.
    server.answer("GET", QStringLiteral("/slow"), { 200, {}, "late", 4000 });
    // The same project is opened again, so the automation gets a second job row beside the one
    // left by the abandoned drain.
    openLoaded(projectID);
    rename(QStringLiteral("Bea"));
    ASSERT_TRUE(server.waitForRequests(2, 20000));
    // The old job's verdict is waited for while the new request is still open, so the two checks
    // below show that ending the old one did not end or alter the new drain.
    ASSERT_TRUE(
        waitUntil([&] { return jobRows().contains(QStringLiteral("failed|Automation run was cancelled")); }, 20000));
    EXPECT_TRUE(store->automationServices().hasAppAutomationRun());
    EXPECT_EQ(store->statusText(), QStringLiteral("Running automation 0 of 1"));
    ASSERT_TRUE(waitUntil([&] { return drained(); }, 20000));
    // A drain of one automation uses the "run finished" wording and names the failures even at 0;
    // the larger drains in the other tests say "queue finished".
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation run finished: 1 completed, 0 failed"));
    // The row ends once its run history is in the file.
    const QStringList ended { QStringLiteral("failed|Automation run was cancelled"), QStringLiteral("succeeded|") };
    // Compares whole rows instead of calling jobsEnded(), which would never hold here with 2 rows
    // for 1 automation. The cancelled job is the older one and so comes first.
    EXPECT_TRUE(waitUntil([&] { return jobRows() == ended; }, 20000)) << jobRows().join(u' ').toStdString();
}

TEST_F(AppAutomationQueueTest, AModelRequestWaitsForTheAIPromptRunOfCellsToEnd)
{
    openProject([&] {
        return QList<Automation> { automation(QStringLiteral("Ask"),
                                       { step(AutomationActionKind::useAI, QStringLiteral("Sum up")) }, 0),
            automation(
                QStringLiteral("Hook"), { step(AutomationActionKind::httpRequest, url(QStringLiteral("/hook"))) }, 1) };
    });
    // Set before the rename, so the queue already finds the model taken when it first considers
    // the request.
    aiCellRunning = true;
    rename(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil(
        [&] { return store->statusText() == QStringLiteral("Waiting for Local AI before running automation"); },
        20000));
    // The hook needs no model: it runs meanwhile, and the wait keeps its text on the line.
    ASSERT_TRUE(server.waitForRequests(1, 20000));
    runEventLoop(400);
    EXPECT_TRUE(waitUntil(
        [&] { return store->statusText() == QStringLiteral("Waiting for Local AI before running automation"); }, 2000));
    EXPECT_EQ(model->started(), 0);

    aiCellRunning = false;
    ASSERT_TRUE(waitUntil([&] { return model->started() == 1; }, 20000));
    model->release();
    ASSERT_TRUE(waitUntil([&] { return jobsEnded(); }, 20000));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation queue finished: 2 completed"));
}

TEST_F(AppAutomationQueueTest, APressedButtonStaysRunningWhileAnotherPressOfItWaits)
{
    // Does the work of openProject() by hand because the table needs a button column; the
    // identifiers still have to exist before automation() reads them.
    tasks = typedTable(QStringLiteral("Tasks"),
        { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Run"), SheetColumnType::button } });
    tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
    tasks.ensureStableIdentifiers();
    Automation ask
        = automation(QStringLiteral("Ask"), { step(AutomationActionKind::useAI, QStringLiteral("Sum up")) }, 0);
    // automation() sets up a record trigger, so the kind is replaced, the watched fields are
    // cleared and the button's field is named instead.
    ask.trigger.kind = AutomationTriggerKind::buttonClick;
    ask.trigger.watchedFieldIDs.reset();
    ask.trigger.fieldID = tasks.fieldID(2);
    automations = { ask };
    projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, automations, {}));
    openLoaded(projectID);

    AutomationRunTrigger press;
    press.eventKind = AutomationRunEventKind::buttonClick;
    press.tableID = tasks.id();
    press.recordID = *tasks.recordID(2);
    press.buttonFieldID = tasks.fieldID(2);
    // Table, record and field together identify one button in one row. Both presses use the same
    // key and therefore share a single state.
    const AutomationButtonRunKey key { tasks.id(), *tasks.recordID(2), *tasks.fieldID(2) };
    const auto state = [&]() -> std::optional<AutomationButtonRunState> {
        const auto& states = store->automations().runtime().automationButtonRunStates();
        const auto found = states.constFind(key);
        return found == states.cend() ? std::nullopt : std::optional(*found);
    };
    // Every state the key goes through, absent written as "-".
    QStringList seen;
    // The store is the context object, so the connection ends with it.
    QObject::connect(
        &store->automations().runtime(), &AutomationRuntimeModel::automationButtonRunStatesChanged, store.get(), [&] {
            const std::optional<AutomationButtonRunState> now = state();
            const QString text = !now                      ? QStringLiteral("-")
                : *now == AutomationButtonRunState::queued ? QStringLiteral("queued")
                                                           : QStringLiteral("running");
            // Repeats of the same state are dropped, so the list shows changes of state and not
            // the number of signals.
            if (seen.isEmpty() || seen.constLast() != text)
                seen.append(text);
        });
    // Two presses: the second waits while the first holds the model.
    store->automations().queueAutomationJobs(
        { ask }, press, QDateTime::currentDateTimeUtc(), key, DurableJobClaim::none);
    store->automations().queueAutomationJobs(
        { ask }, press, QDateTime::currentDateTimeUtc(), key, DurableJobClaim::none);
    // Checked before the event loop turns, when neither press has started.
    EXPECT_EQ(state(), AutomationButtonRunState::queued);
    ASSERT_TRUE(waitUntil([&] { return model->started() == 1; }, 20000));
    EXPECT_EQ(state(), AutomationButtonRunState::running);

    model->release();
    ASSERT_TRUE(waitUntil([&] { return model->started() == 2; }, 20000));
    // The second press has its own model call, but the key kept showing running and did not fall
    // back to queued.
    EXPECT_EQ(state(), AutomationButtonRunState::running);
    model->release();
    ASSERT_TRUE(waitUntil([&] { return !store->automationServices().hasAppAutomationRun(); }, 20000));
    EXPECT_FALSE(state());
    // Never gone between the two runs.
    EXPECT_EQ(seen, (QStringList { QStringLiteral("queued"), QStringLiteral("running"), QStringLiteral("-") }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation queue finished: 2 completed"));
}

TEST_F(AppAutomationQueueTest, StepsThatCannotBePreparedAreSkippedWithTheirReason)
{
    noModel = true;
    int setupRequests = 0;
    // The test's cell runs stand in for the store's; the setup request goes through them.
    store.reset();
    // The fixture's store is dropped and built again without the cellRuns factory, since
    // HeldCellRuns does nothing with a setup request that this test has to count.
    store = builder()
                .autosave(StoreBuilder::Autosave::longWaits)
                .automations([this](StoreContext& context) {
                    EngineAutomationOptions options;
                    options.performers.localAIModel = [] { return std::shared_ptr<LocalAIModel>(); };
                    options.performers.notifier = notifier;
                    return std::make_unique<EngineAutomationServices>(context, options);
                })
                .build();
    store->cellRunServices().setRequestLocalAISetup([&](const QString&) { ++setupRequests; });
    openProject([&] {
        // Column 2 is never filled for Ada's row, so the template for Blank renders to a space and
        // a line break.
        const QString status = AutomationTemplateRenderer::fieldToken(*tasks.fieldID(2));
        return QList<Automation> {
            automation(QStringLiteral("Ask"),
                { step(AutomationActionKind::useAI, QStringLiteral("Sum up")),
                    step(AutomationActionKind::showNotification, QStringLiteral("never")) },
                0),
            // Status is empty: the message renders to white space only.
            automation(QStringLiteral("Blank"),
                { step(AutomationActionKind::showNotification, QStringLiteral(" ") + status + QStringLiteral("\n")) },
                1),
        };
    });

    rename(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return jobsEnded(); }, 20000));

    const QStringList ask = history(QStringLiteral("Ask"));
    const QStringList blank = history(QStringLiteral("Blank"));
    // One row for two steps: a skipped step ends its automation as a failed one does, so the
    // notification after it never runs.
    ASSERT_EQ(ask.size(), 1);
    ASSERT_EQ(blank.size(), 1);
    // Takes the first two parts, status and message, and leaves out the rendered value:
    // "skipped|Needs setup|text" becomes "skipped|Needs setup".
    EXPECT_EQ(ask.constFirst().section(QLatin1Char('|'), 0, 1),
        QStringLiteral("skipped|Set up Local AI to run this automation"));
    EXPECT_EQ(blank.constFirst().section(QLatin1Char('|'), 0, 1), QStringLiteral("skipped|Needs setup"));
    EXPECT_EQ(setupRequests, 1);
    EXPECT_EQ(model->started(), 0);
    EXPECT_EQ(notifier->shownCount(), 0);
    // The history says skipped, but the job rows say failed, because neither automation completed;
    // the status line counts both as failures too.
    EXPECT_EQ(jobRows(),
        (QStringList { QStringLiteral("failed|Automation did not complete"),
            QStringLiteral("failed|Automation did not complete") }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation queue finished: 0 completed, 2 failed"));
}

TEST_F(AppAutomationQueueTest, CancellingFailsTheWaitingRequestsAndEndsTheRunningOnesAsCancelled)
{
    server.answer("GET", QStringLiteral("/slow"), { 200, {}, "late", 1500 });
    openProject([&] {
        QList<Automation> hooks;
        for (int i = 0; i < 6; ++i)
            hooks.append(automation(QStringLiteral("Hook %1").arg(i),
                { step(AutomationActionKind::httpRequest, url(QStringLiteral("/slow"))),
                    step(AutomationActionKind::showNotification, QStringLiteral("after")) },
                i));
        return hooks;
    });
    rename(QStringLiteral("Ann"));
    // With six hooks and a limit of four, this is the point where four are sent and two still
    // wait, which gives the 4 and 2 in the verdicts below.
    ASSERT_TRUE(server.waitForRequests(4, 20000));
    store->automationServices().cancelAppAutomationRun();
    // The cancel does not finish the run on the spot: the requests under way still have to end, so
    // the queue stays busy until the wait below.
    EXPECT_TRUE(store->automationServices().hasAppAutomationRun());

    ASSERT_TRUE(waitUntil([&] { return jobsEnded(); }, 20000));
    const QStringList rows = jobRows();
    // The verdict tells whether a job had started: four had their request out, while the two still
    // in the queue never sent one.
    EXPECT_EQ(rows.count(QStringLiteral("failed|Automation run was cancelled")), 4);
    EXPECT_EQ(rows.count(QStringLiteral("failed|Automation run was cancelled before it started")), 2);
    EXPECT_EQ(store->statusText(), QStringLiteral("Automation queue cancelled"));
    EXPECT_TRUE(store->automations().appAutomationRunQueue().isEmpty());
    EXPECT_FALSE(store->automations().runtime().automationQueueProgress());
    // The flags for a run in progress must be cleared after a cancel just as after a normal
    // finish.
    EXPECT_FALSE(store->aiRun().isLocalAIRunActive());
    // No step starts after the cancel.
    EXPECT_EQ(notifier->shownCount(), 0);
    // Still the four sent before the cancel, so the two waiting hooks did not move into the places
    // that became free.
    EXPECT_EQ(server.requests().size(), 4);
}

} // namespace
} // namespace zavovoz::testing
