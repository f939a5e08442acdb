// The time the main thread is kept busy by an autosave of one edited cell in a project of
// 100,000 records: the save request, the snapshot capture and hand-over to the writer, and
// applying the writer's result. The write itself runs on the writer's thread and is reported
// as a counter. Busy time is the wall time of every event delivered on the main thread while
// the save runs (timers, queued calls, the writer's finished signal), plus the request call;
// time the main thread spends waiting for the writer is not counted.

#include "BenchSupport/MainThreadTimingApplication.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace zavovoz;

namespace {

MainThreadTimingApplication* application = nullptr;

constexpr int recordCount = 100000;

Workbook largeWorkbook()
{
    SpreadsheetSheet::CellMap cells;
    cells.reserve(qsizetype(recordCount) * 2);
    for (int r = 1; r <= recordCount; ++r) {
        cells.insert(CellAddress(r, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(r)));
        cells.insert(CellAddress(r, 2), Cell::fromRawValue(QString::number(r)));
    }
    SpreadsheetSheet sheet(
        UuidText::createOrdered(), "Rows", cells, recordCount, 2, {}, {}, {}, {}, {}, false, {}, std::nullopt);
    return Workbook(1, "Bench", { sheet }, 0, {}, {});
}

struct BenchProject {
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
    QUuid id;
};

BenchProject& project()
{
    static BenchProject* shared = [] {
        auto* made = new BenchProject;
        made->id = made->repository.createProject(largeWorkbook());
        made->store = std::make_unique<SpreadsheetStore>(made->repository, false, made->identity);
        storeContext(*made->store).setWorkbook(made->repository.openProject(made->id));
        storeContext(*made->store).setActiveProjectID(made->id);
        storeContext(*made->store).setHasActiveDocument(true);
        return made;
    }();
    return *shared;
}

void BM_AutosaveMainThreadBlock(benchmark::State& state)
{
    BenchProject& bench = project();
    SpreadsheetStore& store = *bench.store;
    qint64 writeNanoseconds = 0;
    std::vector<qint64> blocks;
    int edit = 0;
    for (auto _ : state) {
        // The edit itself is not part of the autosave.
        Workbook workbook = store.workbook();
        SpreadsheetSheet sheet = workbook.activeSheet();
        const Cell cell = Cell::fromRawValue(QStringLiteral("Edited %1").arg(++edit));
        sheet.mutableCells().insert(CellAddress(50000, 1), cell);
        workbook.setActiveSheet(sheet);
        storeContext(store).setWorkbook(workbook);
        storeAreas(store).dirtyMarks().markCellDirty(50000, 1, cell);
        storeContext(store).setIsDirty(true);
        storeAreas(store).autosaveScheduler().cancelAutosave();

        QElapsedTimer whole;
        whole.start();
        QElapsedTimer request;
        request.start();
        storeContext(store).requestLocalSave({ LocalProjectSaveReason::autosave, false, false });
        const qint64 requestNanoseconds = request.nsecsElapsed();
        application->busyNanoseconds = 0;
        QEventLoop loop;
        const auto ended = QObject::connect(
            &storeAreas(store).localSaveQueue(), &LocalSaveQueue::localProjectSaveDrainTaskChanged, &loop, [&] {
                if (!storeAreas(store).localSaveQueue().isDraining())
                    loop.quit();
            });
        loop.exec();
        const qint64 busyNanoseconds = requestNanoseconds + application->busyNanoseconds;
        QObject::disconnect(ended);
        writeNanoseconds += whole.nsecsElapsed();
        if (store.isDirty()) {
            state.SkipWithError("the autosave did not save");
            break;
        }
        blocks.push_back(busyNanoseconds);
        state.SetIterationTime(double(busyNanoseconds) / 1e9);
    }
    // On two cores the writer's own work can preempt the main thread now and then; the
    // median shows the typical block beside the mean.
    if (!blocks.empty()) {
        std::sort(blocks.begin(), blocks.end());
        state.counters["median_us"] = benchmark::Counter(double(blocks[blocks.size() / 2]) / 1e3);
        state.counters["max_us"] = benchmark::Counter(double(blocks.back()) / 1e3);
    }
    state.counters["save_ms"] = benchmark::Counter(double(writeNanoseconds) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_AutosaveMainThreadBlock)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    zavovoz::MainThreadTimingApplication app(argc, argv);
    application = &app;
    return zavovoz::MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
