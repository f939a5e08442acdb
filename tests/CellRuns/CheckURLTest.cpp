// URL checks below the store: the formula's forms, the HEAD check against a fake server on
// 127.0.0.1 (status codes, a redirect, a server that never answers, a closed port), and the
// queue's six-wide window, batches, started updates and invalid URLs.
#include "CellRuns/CheckURLJobQueue.h"
#include "CellRuns/CheckURLParser.h"
#include "CellRuns/CheckURLPerformer.h"
#include "TestSupport/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTcpServer>

namespace zavovoz {
namespace {

using testing::FakeHttpServer;
using testing::threadsNamed;
using testing::waitForCondition;

TEST(CheckURLParser, FormsOfTheFormula)
{
    const QString l = QStringLiteral("\u201C");
    const QString r = QStringLiteral("\u201D");
    const auto literal = [](const QString& url) { return CheckURLExpression { url, std::nullopt }; };
    const auto reference = [](qint64 row, qint64 column) {
        return CheckURLExpression { std::nullopt, CellAddress(row, column) };
    };
    const QList<QPair<QString, std::optional<CheckURLExpression>>> cases = {
        { "  =checkurl(  \"example.com\"  ) ", literal("example.com") },
        { "=CHECKURL(\"example.com\"", std::nullopt },
        { "=CHECKURL(\"a.com" + r + ")", literal("a.com") },
        { "=CHECKURL(" + l + " b.com " + r + ")", literal("b.com") },
        { "=CHECKURL('a.com')", std::nullopt },
        { "=CHECKURL(\"   \")", std::nullopt },
        { "=CHECKURL(\"\")", std::nullopt },
        { "=CHECKURL(\")", std::nullopt },
        { "=CHECKURL(   )", std::nullopt },
        { "=CHECKURL(\"a\\\"b\\\\c\")", literal("a\"b\\c") },
        { "=CHECKURL(B2)", reference(2, 2) },
        { "=CHECKURL(b2:B2)", reference(2, 2) },
        { "=CHECKURL(A1:B2)", std::nullopt },
        { "=CHECKURL($A$1)", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CheckURLParser::parse(text), expected);
    }
    EXPECT_TRUE(CheckURLParser::isCheckURLFormula(QStringLiteral(" =checkurl(\"x\"")));
}

CheckURLOutcome checked(URLSessionCheckURLPerformer& performer, const QUrl& url)
{
    std::optional<CheckURLOutcome> outcome;
    performer.check(url, {}, [&](const CheckURLOutcome& result) { outcome = result; });
    EXPECT_TRUE(waitForCondition([&] { return outcome.has_value(); }, 20000));
    return outcome.value_or(CheckURLOutcome {});
}

TEST(URLSessionCheckURLPerformer, OutcomesAgainstAFakeServer)
{
    FakeHttpServer server;
    server.answer("HEAD", QStringLiteral("/ok"), { 200, {}, {}, 0 });
    server.answer("HEAD", QStringLiteral("/gone"), { 404, {}, {}, 0 });
    server.answer("HEAD", QStringLiteral("/broken"), { 500, {}, {}, 0 });
    server.answer("HEAD", QStringLiteral("/moved"), { 302, { { "Location", "/ok" } }, {}, 0 });
    server.answer("HEAD", QStringLiteral("/slow"), { 200, {}, {}, 60000 });
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    // The store's performer for the servers that answer: on a loaded machine an answer may
    // take longer than a short time-out. A performer of a short time-out for the silent
    // server, so that it ends the check quickly.
    const auto session = std::make_shared<QNetworkAccessManager>();
    URLSessionCheckURLPerformer performer(10, session);
    URLSessionCheckURLPerformer impatient(1, session);
    const QString base = server.baseURL().toString();
    const QList<QPair<QString, CheckURLOutcome>> cases = {
        { base + "/ok", CheckURLOutcome::reachedWith(200) },
        { base + "/gone", CheckURLOutcome::reachedWith(404) },
        { base + "/broken", CheckURLOutcome::reachedWith(500) },
        { base + "/moved", CheckURLOutcome::reachedWith(200) },
        { base + "/slow", CheckURLOutcome::failedWith("Request timed out") },
        { "ftp://127.0.0.1/file", CheckURLOutcome::failedWith("URL must start with http or https") },
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(checked(url.endsWith(u"/slow") ? impatient : performer, QUrl(url)), expected);
    }
    const CheckURLOutcome refused = checked(performer, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_FALSE(refused.reached);
    EXPECT_FALSE(refused.reason.isEmpty());
    EXPECT_NE(refused.reason, QStringLiteral("Request timed out"));
    // Every check was a HEAD request; the redirect was followed to /ok.
    for (const FakeHttpServer::Request& request : server.requests())
        EXPECT_EQ(request.method, QByteArray("HEAD"));
    EXPECT_EQ(server.requests().size(), 6);
}

TEST(URLSessionCheckURLPerformer, EachAddressOfARedirectIsAskedOnce)
{
    FakeHttpServer server;
    server.answer("HEAD", QStringLiteral("/moved"), { 302, { { "Location", "/ok" } }, {}, 0 });
    server.answer("HEAD", QStringLiteral("/ok"), { 200, {}, {}, 0 });
    server.dropLaterRequestsOfAConnection();
    URLSessionCheckURLPerformer performer(10, std::make_shared<QNetworkAccessManager>());

    EXPECT_EQ(checked(performer, QUrl(server.baseURL().toString() + "/moved")), CheckURLOutcome::reachedWith(200));
    QStringList asked;
    for (const FakeHttpServer::Request& request : server.requests())
        asked.append(QString::fromLatin1(request.method) + u' ' + request.path);
    EXPECT_EQ(asked, QStringList({ "HEAD /moved", "HEAD /ok" }));

    // A redirect to another host is followed to its final answer too.
    FakeHttpServer elsewhere;
    elsewhere.answer("HEAD", QStringLiteral("/there"), { 204, {}, {}, 0 });
    server.answer("HEAD", QStringLiteral("/away"),
        { 301, { { "Location", (elsewhere.baseURL().toString() + "/there").toUtf8() } }, {}, 0 });
    EXPECT_EQ(checked(performer, QUrl(server.baseURL().toString() + "/away")), CheckURLOutcome::reachedWith(204));
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_EQ(elsewhere.requests().first().path, QStringLiteral("/there"));
}

// Without a manager of the caller's, the performer's own ends with the performer (a run's goes
// with its run), and with it the thread it runs its connections on; a process-wide one would
// end only as the process goes.
TEST(URLSessionCheckURLPerformer, APerformerOfItsOwnEndsTheNetworkThreadItStartedWhenItGoes)
{
    const QByteArray networkThread = "QNetworkAccess"; // "QNetworkAccessManager thread", as the system cuts it
    FakeHttpServer server;
    server.answer("HEAD", QStringLiteral("/ok"), { 200, {}, {}, 0 });
    server.answer("HEAD", QStringLiteral("/slow"), { 200, {}, {}, 60000 });
    // The managers of earlier tests in this process end first.
    ASSERT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000));
    {
        URLSessionCheckURLPerformer performer(10);
        URLSessionCheckURLPerformer impatient(1);
        EXPECT_EQ(checked(performer, QUrl(server.baseURL().toString() + "/ok")), CheckURLOutcome::reachedWith(200));
        EXPECT_EQ(checked(impatient, QUrl(server.baseURL().toString() + "/slow")),
            CheckURLOutcome::failedWith("Request timed out"));
        EXPECT_EQ(threadsNamed(networkThread), 2);
    }
    EXPECT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000))
        << threadsNamed(networkThread) << " network threads left";
}

// Keeps every check until the test answers it.
class HeldPerformer final : public CheckURLPerforming {
public:
    void check(const QUrl& url, const CancellationToken&, std::function<void(const CheckURLOutcome&)> done) override
    {
        waiting.append({ url.toString(), std::move(done) });
    }
    void answerFirst(const CheckURLOutcome& outcome) { waiting.takeFirst().second(outcome); }
    QList<QPair<QString, std::function<void(const CheckURLOutcome&)>>> waiting;
};

CheckURLJob urlJob(const QString& url, qint64 firstRow, qint64 cells = 1)
{
    CheckURLJob job { QUuid::createUuid(), QUuid::createUuid(), {}, url, {} };
    for (qint64 row = firstRow; row < firstRow + cells; ++row) {
        job.addresses.append(CellAddress(row, 1));
        job.sourceHashes.insert(CellAddress(row, 1), QStringLiteral("h%1").arg(row));
    }
    return job;
}

struct Delivered {
    QList<QList<CheckURLJobResult>> batches;
    std::optional<bool> finished;
    qsizetype count(CheckURLJobResult::Kind kind) const
    {
        qsizetype n = 0;
        for (const QList<CheckURLJobResult>& batch : batches)
            n += std::count_if(
                batch.cbegin(), batch.cend(), [&](const CheckURLJobResult& r) { return r.kind == kind; });
        return n;
    }
};

void runQueue(CheckURLJobQueue& queue, const QList<CheckURLJob>& jobs, Delivered& delivered)
{
    queue.run(
        jobs, [&](const QList<CheckURLJobResult>& batch) { delivered.batches.append(batch); },
        [&](bool cancelled) { delivered.finished = cancelled; });
}

TEST(CheckURLJobQueue, SixInFlightAndTheSeventhAfterTheFirstEnds)
{
    auto performer = std::make_shared<HeldPerformer>();
    CheckURLJobQueue queue(performer, false);
    QList<CheckURLJob> jobs;
    for (int i = 0; i < 7; ++i)
        jobs.append(urlJob(QStringLiteral("https://h%1.test/").arg(i), i + 1));
    Delivered delivered;
    runQueue(queue, jobs, delivered);
    ASSERT_EQ(performer->waiting.size(), 6);
    performer->answerFirst(CheckURLOutcome::reachedWith(200));
    ASSERT_EQ(performer->waiting.size(), 6);
    EXPECT_EQ(performer->waiting.last().first, QStringLiteral("https://h6.test/"));
    while (!performer->waiting.isEmpty())
        performer->answerFirst(CheckURLOutcome::failedWith(QStringLiteral("Could not reach host")));
    ASSERT_TRUE(waitForCondition([&] { return delivered.finished.has_value(); }));
    EXPECT_FALSE(*delivered.finished);
    EXPECT_EQ(delivered.count(CheckURLJobResult::Kind::success), 1);
    EXPECT_EQ(delivered.count(CheckURLJobResult::Kind::unreachable), 6);
    EXPECT_EQ(delivered.count(CheckURLJobResult::Kind::started), 0);
}

TEST(CheckURLJobQueue, AHundredCellsOfOneJobComeInOneBatch)
{
    auto performer = std::make_shared<HeldPerformer>();
    CheckURLJobQueue queue(performer, true);
    Delivered delivered;
    runQueue(queue, { urlJob(QStringLiteral("https://one.test/"), 1, 100) }, delivered);
    // The started results go ahead of the check, in one list.
    ASSERT_EQ(delivered.batches.size(), 1);
    EXPECT_EQ(delivered.batches.first().size(), 100);
    EXPECT_EQ(delivered.batches.first().first(), CheckURLJobResult::started(CellAddress(1, 1)));
    performer->answerFirst(CheckURLOutcome::reachedWith(204));
    ASSERT_TRUE(waitForCondition([&] { return delivered.finished.has_value(); }));
    ASSERT_EQ(delivered.batches.size(), 2);
    ASSERT_EQ(delivered.batches.at(1).size(), 100);
    EXPECT_EQ(delivered.batches.at(1).at(99),
        CheckURLJobResult::success(
            CellAddress(100, 1), 204, QStringLiteral("https://one.test/"), QStringLiteral("h100")));
}

TEST(CheckURLJobQueue, InvalidURLsCancelsAndEmptyRuns)
{
    {
        auto performer = std::make_shared<HeldPerformer>();
        CheckURLJobQueue queue(performer, false);
        Delivered delivered;
        runQueue(queue, { urlJob(QStringLiteral("https://exa mple.test/"), 1, 2) }, delivered);
        ASSERT_TRUE(waitForCondition([&] { return delivered.finished.has_value(); }));
        EXPECT_TRUE(performer->waiting.isEmpty());
        ASSERT_EQ(delivered.batches.size(), 1);
        EXPECT_EQ(delivered.batches.first().at(1),
            CheckURLJobResult::unreachable(CellAddress(2, 1), QStringLiteral("Invalid URL"),
                QStringLiteral("https://exa mple.test/"), QStringLiteral("h2")));
    }
    {
        // Cancelled with two checks out: both report their cells cancelled, the third never starts.
        auto performer = std::make_shared<HeldPerformer>();
        CheckURLJobQueue queue(performer, false);
        Delivered delivered;
        QList<CheckURLJob> jobs;
        for (int i = 0; i < 8; ++i)
            jobs.append(urlJob(QStringLiteral("https://c%1.test/").arg(i), i + 1));
        runQueue(queue, jobs, delivered);
        queue.cancel();
        performer->answerFirst(CheckURLOutcome::reachedWith(200));
        EXPECT_EQ(performer->waiting.size(), 5);
        while (!performer->waiting.isEmpty())
            performer->answerFirst(CheckURLOutcome::reachedWith(200));
        ASSERT_TRUE(waitForCondition([&] { return delivered.finished.has_value(); }));
        EXPECT_TRUE(*delivered.finished);
        EXPECT_EQ(delivered.count(CheckURLJobResult::Kind::cancelled), 6);
        EXPECT_EQ(delivered.count(CheckURLJobResult::Kind::success), 0);
    }
    {
        auto performer = std::make_shared<HeldPerformer>();
        CheckURLJobQueue queue(performer, true);
        Delivered delivered;
        runQueue(queue, {}, delivered);
        ASSERT_TRUE(waitForCondition([&] { return delivered.finished.has_value(); }));
        EXPECT_TRUE(delivered.batches.isEmpty());
    }
}

} // namespace
} // namespace zavovoz
