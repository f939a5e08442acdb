// Background cell runs in a stored project: 1,000 URL checks of distinct URLs against a local
// HTTP server on 127.0.0.1 (wall time to the final status, main-thread busy time and its
// longest single stretch), and 100 AI answers from an instant model landing in a table of
// 10,000 records (the main thread's longest stretch while they land, and the wall time).

#include "BenchSupport/MainThreadTimingApplication.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/CellRuns/StoreCellRuns.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace zavovoz;

namespace {

// Two benchmarks build a one-sheet workbook in memory and pass it to measure, which stores it as a
// new project, opens that in a store of its own, starts a cell run and delivers events until the
// store's status text equals the expected closing sentence. The figures add up over the
// iterations, and report turns them into counters after the loop. This pointer is set in main
// before the benchmarks run, as measure uses it without a check.
MainThreadTimingApplication* application = nullptr;

// Answers every request on every connection at once with 200 and no body; keeps connections open.
class InstantHttpServer final : public QTcpServer {
public:
    // Listening without a given port lets the system pick a free one, so serverPort can only be
    // asked after construction.
    InstantHttpServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // One buffer for each connection, kept alive by the slot that holds it: a request
                // head split over two reads stays here until its rest arrives.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                    buffer->append(socket->readAll());
                    qsizetype end;
                    // A blank line ends a request head, and one read can hold several heads, hence
                    // the loop. With the blank line at offset 60, 64 bytes go and the next request
                    // starts at 0. A request body would be taken for the start of the next head,
                    // so this serves requests without one.
                    while ((end = buffer->indexOf("\r\n\r\n")) >= 0) {
                        buffer->remove(0, end + 4);
                        // The zero length tells the client that the response is complete while the
                        // connection stays open; without it the client would wait for the
                        // connection to close.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// Row 1 holds the headings, so the records end at row records + 1. The second column is filled for
// the first firstRows records: with 10000 and 100 the sheet has 10001 rows and formulas in rows 2
// to 101. The callback gets the sheet row, not the record's index.
Workbook table(qint64 records, const std::function<QString(qint64 row)>& second, qint64 firstRows)
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Run")));
    for (qint64 row = 2; row <= records + 1; ++row) {
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(row)));
        if (row <= firstRows + 1)
            cells.insert(CellAddress(row, 2), Cell::fromRawValue(second(row)));
    }
    SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Items"), cells, records + 1, 2, {}, {}, {}, {},
        {}, true, {}, std::nullopt);
    return Workbook(1, QStringLiteral("Bench"), { sheet }, 0, {}, {});
}

// Answers without any computing, so the figures show the cost of running and applying answers and
// not that of a model. The text depends on the prompt's length alone.
class InstantModel final : public LocalAIModel {
public:
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken&) override
    {
        return LocalAIResponse { QStringLiteral("answer %1").arg(request.userPrompt.size()), LocalAIRuntime::mock,
            QStringLiteral("instant"), 0 };
    }
};

// The two times are sums in seconds over all iterations; longest is a maximum in nanoseconds and
// is never divided by their number.
struct Figures {
    double wallSeconds = 0;
    double busySeconds = 0;
    qint64 longest = 0;
};

// Opens the workbook in a store with these runs, starts the run, and waits for its end.
template <typename Start>
bool measure(const Workbook& workbook, const StoreCellRuns::Overrides& overrides, Start start,
    const std::function<bool(const SpreadsheetStore&)>& finished, Figures& figures)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    CloudIdentityModel identity;
    const QUuid projectID = repository.createProject(workbook);
    StoreServices services;
    // The factory gives the runs object away and keeps this plain pointer to it, which has to be
    // filled before start is called below.
    StoreCellRuns* runs = nullptr;
    services.makeCellRunServices = [&](StoreContext& store) {
        auto made = std::make_unique<StoreCellRuns>(store, overrides);
        runs = made.get();
        return made;
    };
    // Declared after the repository, the identity and the services, so it is destroyed before
    // them.
    SpreadsheetStore store(repository, false, identity, services);
    storeAreas(store).autosaveScheduler().setDelays(
        std::chrono::seconds(600), std::chrono::seconds(600), std::chrono::seconds(600));
    storeContext(store).setWorkbook(repository.loadWorkbook(projectID));
    storeContext(store).setActiveProjectID(projectID);
    storeContext(store).setHasActiveDocument(true);
    // Reset only now, so that loading the workbook does not count as the run's busy time.
    application->reset();
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer call;
    call.start();
    start(*runs);
    // The start call is made directly and not from an event, so it is timed by hand and added to
    // the event time. A call of 3 ms and events of 5 and 4 ms give 12 ms busy and a longest
    // stretch of 5 ms.
    const qint64 callNanoseconds = call.nsecsElapsed();
    const bool done = MainThreadTimingApplication::runUntil([&] { return finished(store); });
    figures.wallSeconds += double(wall.nsecsElapsed()) / 1e9;
    figures.busySeconds += double(callNanoseconds + application->busyNanoseconds) / 1e9;
    figures.longest = std::max({ figures.longest, callNanoseconds, application->longestNanoseconds });
    return done;
}

void report(benchmark::State& state, const Figures& figures)
{
    // At least 1, so that the division holds when no iteration was counted.
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["wall_ms"] = benchmark::Counter(figures.wallSeconds * 1e3 / iterations);
    state.counters["main_thread_ms"] = benchmark::Counter(figures.busySeconds * 1e3 / iterations);
    state.counters["longest_stretch_ms"] = benchmark::Counter(double(figures.longest) / 1e6);
}

void BM_ThousandURLChecks(benchmark::State& state)
{
    InstantHttpServer server;
    const QString base = QStringLiteral("http://127.0.0.1:%1/page").arg(server.serverPort());
    const Workbook workbook = table(
        1000, [&](qint64 row) { return QStringLiteral("=CHECKURL(\"%1%2\")").arg(base).arg(row); }, 1000);
    QList<TableCell> cells;
    for (qint64 row = 2; row <= 1001; ++row)
        cells.append(TableCell(TableRow(row), 2));
    Figures figures;
    for (auto _ : state) {
        const bool done = measure(
            workbook, {}, [&](StoreCellRuns& runs) { runs.startCheckURLRun(cells, QString()); },
            [](const SpreadsheetStore& store) {
                // The whole sentence must match: a single offline URL changes both counts, and the
                // wait then does not end in success.
                return store.statusText() == u"CHECKURL finished: 1000 reachable, 0 offline";
            },
            figures);
        if (!done) {
            state.SkipWithError("the run did not finish with every URL reached");
            break;
        }
    }
    report(state, figures);
}
// The main thread mostly waits for replies, so real time is reported. That time also holds the
// project's creation and the store's set-up; wall_ms starts after them.
BENCHMARK(BM_ThousandURLChecks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HundredAIAnswersLand(benchmark::State& state)
{
    const Workbook workbook = table(
        10000, [](qint64 row) { return QStringLiteral("=AI.PROMPT(\"Sum up\", A%1)").arg(row); }, 100);
    QList<TableCell> cells;
    for (qint64 row = 2; row <= 101; ++row)
        cells.append(TableCell(TableRow(row), 2));
    const std::shared_ptr<LocalAIModel> model = std::make_shared<InstantModel>();
    Figures figures;
    for (auto _ : state) {
        // Only the model factory is overridden. It returns the same shared model each time, while
        // the store and the project are new in every iteration.
        const bool done = measure(
            workbook, { {}, [model] { return model; } },
            [&](StoreCellRuns& runs) { runs.startLocalAIRun(cells, QString()); },
            [](const SpreadsheetStore& store) {
                return store.statusText() == u"Local AI finished: 100 completed, 0 failed";
            },
            figures);
        if (!done) {
            state.SkipWithError("the run did not finish with every answer applied");
            break;
        }
    }
    report(state, figures);
}
BENCHMARK(BM_HundredAIAnswersLand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    zavovoz::MainThreadTimingApplication app(argc, argv);
    // The application is a local of main and outlives the benchmarks, which have all run when the
    // next call returns.
    application = &app;
    return zavovoz::MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
