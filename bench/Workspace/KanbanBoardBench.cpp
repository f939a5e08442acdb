// The kanban board widget over a table of 100,000 records held in memory, grouped by a single
// select of five options with three card fields, at 1180 by 760 on the offscreen platform:
//  - shown: from a stale board (as after any change of the table or view) to the board built
//    by the store, laid out by the widget and painted once;
//  - scroll: one page down in the fullest column, painted (back to the top at the end);
//  - pan: one column's width to the right across the board, painted.
// Argument: record count.

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/MainThreadTimingApplication.h"
#include "Model/SelectFieldOptions.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Views/StoreKanban.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Kanban/KanbanBoardView.h"
#include "Workspace/Kanban/KanbanCardList.h"
#include "Workspace/Kanban/KanbanColumnView.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace zavovoz;

namespace {

// Values are 1-based column numbers in the order of the header names in benchBoardTable, so a
// column added or moved must change in both places.
enum BenchColumn : qint64 { benchName = 1, benchStatus, benchNote, benchOwner, benchPriority };

const QStringList benchStatuses = { "Idea", "Scoping", "Planned", "In progress", "Shipped" };

// Row 1 holds the headers and record n sits in row n + 2, so 100,000 records end at row 100,001,
// the row count handed to the sheet.
SpreadsheetSheet benchBoardTable(qint64 records)
{
    SpreadsheetSheet::CellMap cells;
    const QStringList names = { "Name", "Status", "Note", "Owner", "Priority" };
    for (qsizetype c = 0; c < names.size(); ++c)
        cells.insert(CellAddress(1, c + 1), Cell::fromRawValue(names.at(c)));
    for (qint64 record = 0; record < records; ++record) {
        const qint64 row = record + 2;
        // Every ninth title is long enough to take two lines on its card.
        const QString title = record % 9 == 0
            ? QStringLiteral("Feature %1 with a longer description that wraps").arg(record * 7919 % records)
            : QStringLiteral("Feature %1").arg(record * 7919 % records);
        cells.insert(CellAddress(row, benchName), Cell::fromRawValue(title));
        // Every fiftieth record gets a status outside the five options. The others cycle through
        // them, since 31 leaves 1 when divided by 5: record 7 gives 217 % 5 = 2, "Planned". With
        // 100,000 records that makes 2,000 "Later", 18,000 "Idea" (multiples of 50 would have
        // fallen there) and 20,000 of each other status.
        const QString group
            = record % 50 == 0 ? QStringLiteral("Later") : benchStatuses.at(record * 31 % benchStatuses.size());
        cells.insert(CellAddress(row, benchStatus), Cell::fromRawValue(group));
        cells.insert(CellAddress(row, benchNote), Cell::fromRawValue(QStringLiteral("Note %1").arg(record)));
        cells.insert(CellAddress(row, benchOwner), Cell::fromRawValue(QStringLiteral("Owner %1").arg(record % 40)));
        cells.insert(CellAddress(row, benchPriority), Cell::fromRawValue(QStringLiteral("P%1").arg(record % 4)));
    }
    // Cells store the status as plain text, so the option labels come from the same list the cells
    // were filled from. "Later" gets no option.
    QList<SelectOption> options;
    for (const QString& label : benchStatuses)
        options.append(SelectOption(UuidText::createOrdered(), label));
    FieldOptions select;
    select.select = SelectFieldOptions(options);
    SheetView view = SheetView::makeDefault();
    view.type = SheetViewType::kanban;
    SpreadsheetSheet table(UuidText::createOrdered(), QStringLiteral("Features"), cells, records + 1, 5, {},
        { { benchStatus, SheetColumnType::singleSelect } }, {}, {}, { { benchStatus, select } }, true, { view },
        view.id);
    // Field IDs can be asked for only once the table exists, and the table holds its own copy of
    // the view, so the grouping and card fields are set on that copy and not on the local one.
    SheetView& active = table.mutableViews().first();
    active.kanban.groupFieldID = table.fieldID(benchStatus);
    active.kanban.visibleFieldIDs
        = { *table.fieldID(benchPriority), *table.fieldID(benchOwner), *table.fieldID(benchNote) };
    return table;
}

// Member order matters: the store is built from the repository and the identity, so both are
// declared before it. The window comes after the store and is therefore destroyed first, while the
// store its board refers to still exists.
struct OpenBoard {
    explicit OpenBoard(qint64 records)
        : repository(ProjectRepository::Location::temporaryFolder)
        , store(repository, false, identity)
    {
        storeContext(store).setWorkbook(Workbook(1, QStringLiteral("Bench"), { benchBoardTable(records) }, 0, {}, {}));
    }

    // Events are processed after show() so that pending layout is done, then repaint() paints at
    // once instead of queueing, which keeps the first paint inside the caller's measurement.
    void show()
    {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        board = new KanbanBoardView(store, {}, window.get());
        column->addWidget(board);
        window->resize(1180, 760);
        window->show();
        QCoreApplication::processEvents();
        window->repaint();
    }

    // Needs a board made by show(). On a tie the earlier column wins, because only a strictly
    // larger count replaces it; the result is null only when the board has no columns.
    KanbanCardList* fullestList() const
    {
        KanbanCardList* fullest = nullptr;
        for (KanbanColumnView* view : board->columns()) {
            if (!fullest || view->cardList()->cards().size() > fullest->cards().size())
                fullest = view->cardList();
        }
        return fullest;
    }

    ProjectRepository repository;
    CloudIdentityModel identity;
    SpreadsheetStore store;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it is valid only until the window is reset; show() sets
    // it anew.
    KanbanBoardView* board = nullptr;
};

std::map<qint64, std::unique_ptr<OpenBoard>>& openBoards()
{
    static std::map<qint64, std::unique_ptr<OpenBoard>> boards;
    return boards;
}

// Builds the table and store on the first request for a record count and hands the same instance
// to every later benchmark, so a window left open by one is reused by the next.
OpenBoard& openBoard(qint64 records)
{
    std::unique_ptr<OpenBoard>& board = openBoards()[records];
    if (!board)
        board = std::make_unique<OpenBoard>(records);
    return *board;
}

void BM_KanbanBoardShown(benchmark::State& state)
{
    OpenBoard& open = openBoard(state.range(0));
    qint64 cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The old window goes before the grid is invalidated, so no live board is there to react,
        // and its leftover events are handled before the measurement starts.
        open.window.reset();
        storeContext(open.store).invalidateVisibleGrid();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const double seconds = BenchMeasures::secondsOf([&] { open.show(); });
        state.SetIterationTime(seconds);
        // Starts again at zero each round, so the counter reports one board's cards and not a sum
        // over iterations.
        cards = 0;
        for (KanbanColumnView* column : open.board->columns())
            cards += column->cardList()->cards().size();
    }
    state.counters["cards"] = double(cards);
    state.counters["target_ms"] = 100;
}

void BM_KanbanScrollOnePage(benchmark::State& state)
{
    OpenBoard& open = openBoard(state.range(0));
    // The window is missing when this benchmark runs without BM_KanbanBoardShown before it, for
    // example when a filter selects it alone.
    if (!open.window)
        open.show();
    KanbanCardList* list = open.fullestList();
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(0);
    double mainThread = 0;
    for (auto _ : state) {
        // Jumps to the top, outside the timed part, when a whole page no longer fits. With a page
        // of 700 and a maximum of 5,000, a bar at 4,400 would reach 5,100, so it restarts at 0 and
        // the timed step is again a full page.
        if (bar->value() + bar->pageStep() > bar->maximum())
            bar->setValue(0);
        double cpu = 0;
        // The two measurements are nested so both cover the same scroll and paint: the outer one
        // gives the iteration time, the inner one feeds main_thread_ms.
        const double seconds = BenchMeasures::secondsOf([&] {
            cpu = BenchMeasures::threadCpuSecondsOf([&] {
                bar->setValue(bar->value() + bar->pageStep());
                list->viewport()->repaint();
            });
        });
        mainThread += cpu;
        state.SetIterationTime(seconds);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["main_thread_ms"] = mainThread / iterations * 1000;
    state.counters["column_cards"] = double(list->cards().size());
    state.counters["target_ms"] = 16;
}

void BM_KanbanPanOneColumn(benchmark::State& state)
{
    OpenBoard& open = openBoard(state.range(0));
    if (!open.window)
        open.show();
    QScrollBar* bar = open.board->columnArea()->horizontalScrollBar();
    bar->setValue(0);
    const int step = KanbanColumnView::columnWidth + KanbanBoardView::columnSpacing;
    for (auto _ : state) {
        // Wraps only at the very end, so the last step may be shorter: with a maximum of 500 and a
        // step of 300 the bar goes 0, 300, 500 and then back to 0.
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        const double seconds = BenchMeasures::secondsOf([&] {
            bar->setValue(bar->value() + step);
            open.window->repaint();
        });
        state.SetIterationTime(seconds);
    }
    state.counters["target_ms"] = 16;
}

} // namespace

BENCHMARK(BM_KanbanBoardShown)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KanbanScrollOnePage)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KanbanPanOneColumn)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which is when Qt picks its platform; a value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int status = MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
    // The boards live in a static map that would otherwise outlast QApplication, and widgets must
    // be destroyed while it still exists. That is why the status is kept and returned afterwards.
    openBoards().clear();
    return status;
}
