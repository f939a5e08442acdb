// The kanban board and the calendar month of a table held in memory (10,000, 100,000 and, with
// ZAVOVOZ_BENCH_MILLION=1, 1,000,000 records), built from nothing as after any change of the
// table or the view (the visible grid included): a board grouped by a single select of five
// options with four card fields, and the events of one month of a calendar whose dates spread
// over a year. Each also with the view sorted by the records' names. The board and the month
// are timed until every record is on them; longest_block_ms is the longest the main thread was
// held meanwhile (what the window would have frozen for). The month change moves a built
// calendar through its months; longest_block_ms is the longest cut of one. Arguments: record count, sorted (0 or 1).

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/MainThreadTimingApplication.h"
#include "Model/SelectFieldOptions.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreGallery.h"
#include "Store/Views/StoreKanban.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

using namespace zavovoz;

namespace {

enum Column : qint64 { name = 1, status, note, owner, priority, due };

const QStringList statuses = { "Idea", "Scoping", "Planned", "In progress", "Shipped" };

SpreadsheetSheet boardTable(qint64 records, SheetViewType type, bool sorted)
{
    SpreadsheetSheet::CellMap cells;
    const QStringList names = { "Name", "Status", "Note", "Owner", "Priority", "Due" };
    for (qsizetype c = 0; c < names.size(); ++c)
        cells.insert(CellAddress(1, c + 1), Cell::fromRawValue(names.at(c)));
    const QDate first(2025, 1, 1);
    for (qint64 record = 0; record < records; ++record) {
        const qint64 row = record + 2;
        // Multiplying by primes scatters the values over the records.
        cells.insert(
            CellAddress(row, name), Cell::fromRawValue(QStringLiteral("Feature %1").arg(record * 7919 % records)));
        // One record in fifty matches no option and goes to the last column.
        const QString group = record % 50 == 0 ? QStringLiteral("Later") : statuses.at(record * 31 % statuses.size());
        cells.insert(CellAddress(row, status), Cell::fromRawValue(group));
        cells.insert(CellAddress(row, note), Cell::fromRawValue(QStringLiteral("Note %1").arg(record)));
        cells.insert(CellAddress(row, owner), Cell::fromRawValue(QStringLiteral("Owner %1").arg(record % 40)));
        cells.insert(CellAddress(row, priority), Cell::fromRawValue(QStringLiteral("P%1").arg(record % 4)));
        cells.insert(CellAddress(row, due),
            Cell::fromRawValue(first.addDays(record * 104729 % 365).toString(QStringLiteral("yyyy-MM-dd"))));
    }
    QList<SelectOption> options;
    for (const QString& label : statuses)
        options.append(SelectOption(UuidText::createOrdered(), label));
    FieldOptions select;
    select.select = SelectFieldOptions(options);
    SheetView view = SheetView::makeDefault();
    view.type = type;
    if (sorted)
        view.sorts = { ViewSortRule { UuidText::createOrdered(), name, ViewSortDirection::ascending } };
    SpreadsheetSheet table(UuidText::createOrdered(), QStringLiteral("Features"), cells, records + 1, 6, {},
        { { status, SheetColumnType::singleSelect }, { due, SheetColumnType::date } }, {}, {}, { { status, select } },
        true, { view }, view.id);
    SheetView& active = table.mutableViews().first();
    active.kanban.groupFieldID = table.fieldID(status);
    active.kanban.visibleFieldIDs = { *table.fieldID(priority), *table.fieldID(owner), *table.fieldID(note) };
    active.calendar.startDateFieldID = table.fieldID(due);
    active.calendar.visibleFieldIDs = { *table.fieldID(status), *table.fieldID(owner), *table.fieldID(priority) };
    return table;
}

struct BoardStore {
    BoardStore(qint64 records, SheetViewType type, bool sorted)
        : repository(ProjectRepository::Location::temporaryFolder)
        , store(repository, false, identity)
    {
        // A second table of ten records, for the window to go to from the large one.
        storeContext(store).setWorkbook(Workbook(1, QStringLiteral("Bench"),
            { boardTable(records, type, sorted), boardTable(10, type, sorted) }, 0, {}, {}));
    }
    ProjectRepository repository;
    CloudIdentityModel identity;
    SpreadsheetStore store;
};

MainThreadTimingApplication& heartbeat() { return *MainThreadTimingApplication::instance(); }

// Whether the state is still being worked out off the main thread (the last one shown meanwhile).
template <typename State> bool stillLoading(const State& state)
{
    if constexpr (requires { state.isLoading; })
        return state.isLoading;
    else
        return false;
}

// The events of the month as its board cuts them out of the calendar, counted.
qint64 monthEvents(const CalendarViewState& calendar, const QDate& month)
{
    const auto days = calendar.eventsByDay(month, month.addDays(month.daysInMonth() - 1));
    qint64 events = 0;
    for (const auto& day : days)
        events += day.size();
    return events;
}

// Asks for the board as the window does, each ask timed as a block of the main thread, until
// `complete` holds for what it gives; the longest block meanwhile.
template <typename Ask, typename Complete> qint64 untilComplete(Ask ask, Complete complete)
{
    heartbeat().reset();
    bool done = false;
    const auto askOnce = [&] { heartbeat().timeCall([&] { done = complete(ask()); }); };
    askOnce();
    if (!done)
        MainThreadTimingApplication::runUntil([&] {
            askOnce();
            return done;
        });
    return heartbeat().longestNanoseconds;
}

void BM_KanbanBoard(benchmark::State& state)
{
    const qint64 records = state.range(0);
    BoardStore board(records, SheetViewType::kanban, state.range(1) != 0);
    qint64 cards = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last build's watcher goes, as the window's own event loop would let it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        storeContext(board.store).invalidateVisibleGrid();
        state.ResumeTiming();
        longest = std::max(longest,
            untilComplete([&]() -> const KanbanBoard& { return board.store.kanban().kanbanBoard(); },
                [&](const KanbanBoard& built) {
                    cards = 0;
                    for (const KanbanBoardColumn& column : built.columns)
                        cards += column.cards.size();
                    return cards == records && !stillLoading(built);
                }));
        benchmark::DoNotOptimize(cards);
    }
    state.counters["cards"] = double(cards);
    state.counters["longest_block_ms"] = double(longest) / 1e6;
}

void BM_CalendarMonth(benchmark::State& state)
{
    const qint64 records = state.range(0);
    BoardStore calendar(records, SheetViewType::calendar, state.range(1) != 0);
    qint64 events = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        storeContext(calendar.store).invalidateVisibleGrid();
        state.ResumeTiming();
        longest = std::max(longest,
            untilComplete([&]() -> const CalendarViewState& { return calendar.store.calendar().calendarViewState(); },
                [&](const CalendarViewState& built) {
                    if (stillLoading(built) || built.events.size() + built.unscheduledCount != records)
                        return false;
                    events = monthEvents(built, QDate(2025, 6, 1));
                    return true;
                }));
        benchmark::DoNotOptimize(events);
    }
    state.counters["month_events"] = double(events);
    state.counters["longest_block_ms"] = double(longest) / 1e6;
}

// The built calendar moved through the twelve months of its dates, as the toolbar's arrows
// move it: each month cut as the board draws it, timed as a block of the main thread.
void BM_CalendarMonthChange(benchmark::State& state)
{
    const qint64 records = state.range(0);
    BoardStore calendar(records, SheetViewType::calendar, state.range(1) != 0);
    const auto built = [&]() -> const CalendarViewState& { return calendar.store.calendar().calendarViewState(); };
    MainThreadTimingApplication::runUntil([&] { return !stillLoading(built()); });
    qint64 events = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        heartbeat().reset();
        for (int month = 1; month <= 12; ++month)
            heartbeat().timeCall([&] { events = std::max(events, monthEvents(built(), QDate(2025, month, 1))); });
        longest = std::max(longest, heartbeat().longestNanoseconds);
        benchmark::DoNotOptimize(events);
    }
    state.counters["month_events"] = double(events);
    state.counters["longest_block_ms"] = double(longest) / 1e6;
}

// A built board left for the small table's, as when the person selects another table: the
// longest the main thread is held until the small table's board is shown, which lets go of the
// large one. Arguments: record count, board (0 kanban, 1 calendar, 2 gallery).
void BM_BoardLeft(benchmark::State& state)
{
    const qint64 records = state.range(0);
    const SheetViewType type
        = std::array { SheetViewType::kanban, SheetViewType::calendar, SheetViewType::gallery }[size_t(state.range(1))];
    BoardStore board(records, type, false);
    SpreadsheetStore& store = board.store;
    const auto ask = [&]() -> bool {
        switch (type) {
        case SheetViewType::kanban:
            return !stillLoading(store.kanban().kanbanBoard());
        case SheetViewType::calendar:
            return !stillLoading(store.calendar().calendarViewState());
        default:
            return !stillLoading(store.gallery().galleryViewState());
        }
    };
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store.selection().selectSheet(0);
        MainThreadTimingApplication::runUntil(ask);
        state.ResumeTiming();
        heartbeat().reset();
        heartbeat().timeCall([&] {
            store.selection().selectSheet(1);
            ask();
        });
        MainThreadTimingApplication::runUntil(ask);
        longest = std::max(longest, heartbeat().longestNanoseconds);
    }
    state.counters["longest_block_ms"] = double(longest) / 1e6;
}

void BM_VisibleRows(benchmark::State& state)
{
    BoardStore board(state.range(0), SheetViewType::kanban, state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        // The last build's watcher goes, as the window's own event loop would let it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        storeContext(board.store).invalidateVisibleGrid();
        state.ResumeTiming();
        benchmark::DoNotOptimize(board.store.visibleGrid().visibleRowsWithData());
    }
}

// Each size unsorted, and with `sorted` also sorted.
void sizes(benchmark::internal::Benchmark* benchmark, bool sorted)
{
    for (const qint64 records : { qint64(10000), qint64(100000), qint64(1000000) }) {
        if (records == 1000000 && !BenchMeasures::millionRecordsEnabled())
            continue;
        benchmark->Args({ records, 0 });
        if (sorted)
            benchmark->Args({ records, 1 });
    }
}

void boardSizes(benchmark::internal::Benchmark* benchmark) { sizes(benchmark, true); }
void unsortedSizes(benchmark::internal::Benchmark* benchmark) { sizes(benchmark, false); }

// Each size with each board.
void everyBoard(benchmark::internal::Benchmark* benchmark)
{
    for (const qint64 records : { qint64(10000), qint64(100000), qint64(1000000) }) {
        if (records == 1000000 && !BenchMeasures::millionRecordsEnabled())
            continue;
        for (const qint64 board : { 0, 1, 2 })
            benchmark->Args({ records, board });
    }
}

BENCHMARK(BM_VisibleRows)->Apply(unsortedSizes)->Unit(benchmark::kMillisecond);
// In real time: a board built off the main thread leaves it idle meanwhile.
BENCHMARK(BM_KanbanBoard)->Apply(boardSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalendarMonth)->Apply(boardSizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalendarMonthChange)->Apply(boardSizes)->Unit(benchmark::kMillisecond);
// A few leaves: each builds the large board again first, outside the timing.
BENCHMARK(BM_BoardLeft)->Apply(everyBoard)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
