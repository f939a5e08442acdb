// The calendar month and the gallery of a table of 10,000 and 100,000 records held in memory,
// from nothing to the first paint at 1180 by 760 on the offscreen platform: the board's state
// computed anew (as after any change of the table or the view), the board made, shown and
// painted once. The calendar's dates spread over a year, so a month holds about a twelfth of
// the records; every gallery card has a cover and three fields. state_ms is the part the
// store spends computing the board's state. Argument: record count.

#include "BenchSupport/MainThreadTimingApplication.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreGallery.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Calendar/CalendarBoardView.h"
#include "Workspace/Gallery/GalleryView.h"
#include "Workspace/ZavovozViewRouter.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

enum Column : qint64 { name = 1, note, owner, due };

SpreadsheetSheet boardPaintTable(qint64 records, SheetViewType type)
{
    SpreadsheetSheet::CellMap cells;
    const QStringList names = { "Name", "Note", "Owner", "Due" };
    for (qsizetype c = 0; c < names.size(); ++c)
        cells.insert(CellAddress(1, c + 1), Cell::fromRawValue(names.at(c)));
    // The dates of one year around today, so the board's own month has events.
    const QDate first = QDate::currentDate().addDays(-182);
    for (qint64 record = 0; record < records; ++record) {
        const qint64 row = record + 2;
        cells.insert(
            CellAddress(row, name), Cell::fromRawValue(QStringLiteral("Task %1").arg(record * 7919 % records)));
        cells.insert(CellAddress(row, note),
            Cell::fromRawValue(QStringLiteral("A note of a few words about task %1 to wrap").arg(record)));
        cells.insert(CellAddress(row, owner), Cell::fromRawValue(QStringLiteral("Owner %1").arg(record % 40)));
        cells.insert(CellAddress(row, due),
            Cell::fromRawValue(first.addDays(record * 104729 % 365).toString(QStringLiteral("yyyy-MM-dd"))));
    }
    SheetView view = SheetView::makeDefault();
    view.type = type;
    SpreadsheetSheet table(UuidText::createOrdered(), QStringLiteral("Tasks"), cells, records + 1, 4, {},
        { { due, SheetColumnType::date } }, {}, {}, {}, true, { view }, view.id);
    SheetView& active = table.mutableViews().first();
    active.calendar.startDateFieldID = table.fieldID(due);
    active.gallery.coverFieldID = table.fieldID(note);
    active.gallery.visibleFieldIDs = { *table.fieldID(name), *table.fieldID(owner), *table.fieldID(due) };
    return table;
}

struct BoardPaintStore {
    BoardPaintStore(qint64 records, SheetViewType type)
        : repository(ProjectRepository::Location::temporaryFolder)
        , store(repository, false, identity)
    {
        storeContext(store).setWorkbook(
            Workbook(1, QStringLiteral("Bench"), { boardPaintTable(records, type) }, 0, {}, {}));
    }
    ProjectRepository repository;
    CloudIdentityModel identity;
    SpreadsheetStore store;
};

void BM_BoardToFirstPaint(benchmark::State& state, SheetViewType type)
{
    BoardPaintStore open(state.range(0), type);
    qsizetype shown = 0;
    double stateSeconds = 0;
    for (auto _ : state) {
        storeContext(open.store).invalidateVisibleGrid();
        open.store.calendar().invalidateState();
        open.store.gallery().invalidateState();
        QElapsedTimer timer;
        timer.start();
        // The store's part, reported apart from the whole.
        if (type == SheetViewType::calendar)
            open.store.calendar().calendarViewState();
        else
            open.store.gallery().galleryViewState();
        stateSeconds += double(timer.nsecsElapsed()) / 1e9;
        std::unique_ptr<QWidget> board;
        if (type == SheetViewType::calendar)
            board = std::make_unique<CalendarBoardView>(open.store, [](const RecordEditorMode&) {});
        else
            board = std::make_unique<GalleryView>(
                open.store, [](const RecordEditorMode&) {}, ZavovozViewRouter::galleryColumns);
        board->resize(1180, 760);
        board->show();
        board->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        shown = type == SheetViewType::calendar ? open.store.calendar().calendarViewState().events.size()
                                                : open.store.gallery().galleryViewState().cards.size();
        state.PauseTiming();
        board.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["records"] = double(state.range(0));
    state.counters["shown"] = double(shown);
    state.counters["state_ms"]
        = stateSeconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * 1000;
}

void BM_CalendarMonthToFirstPaint(benchmark::State& state) { BM_BoardToFirstPaint(state, SheetViewType::calendar); }
void BM_GalleryToFirstPaint(benchmark::State& state) { BM_BoardToFirstPaint(state, SheetViewType::gallery); }

} // namespace

BENCHMARK(BM_CalendarMonthToFirstPaint)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryToFirstPaint)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
