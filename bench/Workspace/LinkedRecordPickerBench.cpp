// The linked-record picker over a target table of 100,000 records: reading its candidates, the
// search of one keystroke (a narrow query and one that every record matches), and the picker
// widget itself, which reads its candidates and searches on a worker: opening it and a
// keystroke are timed both as the main thread's share and until the list shows the answer.
// Argument: record count.

#include "Links/LinkedRecordNames.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Links/StoreLinks.h"
#include "Support/UuidText.h"
#include "Workspace/Pickers/LinkedRecordCandidateFilter.h"
#include "Workspace/Pickers/LinkedRecordPickerView.h"

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/MainThreadTimingApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace zavovoz;

namespace {

// Row 1 is the header, so the sheet has records + 1 rows. The stride 7919 shares no factor with
// 100,000, so each number from 0 to 99,999 occurs once, in scattered order: record 1 is "Customer
// 7919 Lyon", record 13 is "Customer 2947 Graz".
SpreadsheetSheet customersTable(qint64 records)
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("City")));
    const QStringList cities = { "Zürich", "Lyon", "Porto", "Graz", "Tromsø" };
    for (qint64 record = 0; record < records; ++record) {
        const qint64 row = record + 2;
        cells.insert(CellAddress(row, 1),
            Cell::fromRawValue(
                QStringLiteral("Customer %1 %2").arg(record * 7919 % records).arg(cities.at(record % 5))));
        cells.insert(CellAddress(row, 2), Cell::fromRawValue(cities.at(record % 5)));
    }
    SheetView view = SheetView::makeDefault();
    return SpreadsheetSheet(UuidText::createOrdered(), QStringLiteral("Customers"), cells, records + 1, 2, {}, {}, {},
        {}, {}, true, { view }, view.id);
}

// Uses column 1, the name, as the field passed in the options; BM_LinkedRecordPickerOpen builds
// the same options for its own loader.
QList<LinkedRecordCandidate> candidatesOf(const SpreadsheetSheet& table)
{
    return LinkedRecordNames::linkedRecordCandidates(
        table, LinkedRecordFieldOptions(table.id(), std::nullopt, true, table.fieldID(1)), {});
}

// Keeps one list per record count, so the table is built only on the first call. The returned
// reference stays valid because std::map does not move its entries and nothing is removed.
const QList<LinkedRecordCandidate>& candidates(qint64 records)
{
    static std::map<qint64, QList<LinkedRecordCandidate>> made;
    auto found = made.find(records);
    if (found == made.end())
        found = made.emplace(records, candidatesOf(customersTable(records))).first;
    return found->second;
}

// Reads the candidates afresh in each iteration instead of taking the cached list, since that
// reading is what is measured. The table is made before the loop and stays out of the time;
// building and destroying the filter is part of it.
void BM_LinkedRecordPickerOpenCandidates(benchmark::State& state)
{
    const SpreadsheetSheet table = customersTable(state.range(0));
    for (auto _ : state) {
        LinkedRecordCandidateFilter filter(candidatesOf(table));
        benchmark::DoNotOptimize(filter.candidates().size());
    }
}

// The filter is built once before the loop, so only the matching is timed. The query list must not
// be empty, because its size is the divisor that rotates through it.
void searchOneKeystroke(benchmark::State& state, const QStringList& queries)
{
    const LinkedRecordCandidateFilter filter(candidates(state.range(0)));
    qsizetype next = 0;
    qsizetype matched = 0;
    for (auto _ : state) {
        const std::optional<QList<qsizetype>> positions = filter.matches(queries.at(next++ % queries.size()));
        matched = positions->size();
        benchmark::DoNotOptimize(matched);
    }
    // Holds the count of the last query run, not a total: after 7 iterations over five queries
    // that is index 6 % 5 = 1, the second one.
    state.counters["matches"] = double(matched);
}

// Typing a customer number: a few matches each.
void BM_LinkedRecordSearchNarrow(benchmark::State& state)
{
    // At 100,000 records the customer numbers end at 99,999, so both five-digit queries name an
    // existing customer; a much smaller table would leave them without one.
    searchOneKeystroke(state, { "4217", "42171", "9053", "90531", "zürich 1234" });
}

// A prefix every name shares: every record is listed.
void BM_LinkedRecordSearchBroad(benchmark::State& state) { searchOneKeystroke(state, { "cust", "custo" }); }

// The picker opened on the table: open_main_ms is how long the main thread is held, the
// iteration time how long until the list shows every record.
void BM_LinkedRecordPickerOpen(benchmark::State& state)
{
    const SpreadsheetSheet table = customersTable(state.range(0));
    const LinkedRecordFieldOptions options(table.id(), std::nullopt, true, table.fieldID(1));
    double opening = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        std::unique_ptr<LinkedRecordPickerView> picker;
        // Covers making the source, constructing the picker and showing it. The picker is declared
        // outside the lambda so that it survives for the wait that follows.
        opening += BenchMeasures::threadCpuSecondsOf([&] {
            LinkedRecordPickerView::Source source;
            source.targetTableName = QStringLiteral("Customers");
            // The loader captures the table and options by value, so it depends on no local
            // variable of this function when it is called.
            source.loadCandidates
                = [table, options] { return LinkedRecordNames::linkedRecordCandidates(table, options, {}); };
            picker = std::make_unique<LinkedRecordPickerView>(std::move(source), [] {});
            picker->show();
        });
        MainThreadTimingApplication::runUntil([&] { return !picker->isSearching(); });
        // Taken before the picker goes out of scope, so destroying it does not count towards the
        // iteration time.
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    // At least 1, so the average does not divide by zero when no iteration ran. A total of 0.5
    // seconds over 100 iterations is reported as 5 ms.
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["open_main_ms"] = opening / iterations * 1000;
}

void BM_LinkedRecordPickerKeystroke(benchmark::State& state)
{
    LinkedRecordPickerView::Source source;
    source.targetTableName = QStringLiteral("Customers");
    // Hands over the ready list instead of a loader, so reading the table plays no part in the
    // keystroke times.
    source.candidates = candidates(state.range(0));
    auto picker = std::make_unique<LinkedRecordPickerView>(std::move(source), [] {});
    picker->show();
    // Neighbouring queries differ, also from the last back to the first, which matters because
    // QLineEdit signals a change only when the text really changes. "cust" matches every name, so
    // the average mixes broad and narrow searches.
    const QStringList queries = { "4217", "42171", "cust", "zürich 9", "90531" };
    qsizetype next = 0;
    double keystroke = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        keystroke += BenchMeasures::threadCpuSecondsOf(
            [&] { picker->searchField()->setText(queries.at(next++ % queries.size())); });
        MainThreadTimingApplication::runUntil([&] { return !picker->isSearching(); });
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["keystroke_ms"] = keystroke / iterations * 1000;
}

} // namespace

BENCHMARK(BM_LinkedRecordPickerOpenCandidates)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkedRecordSearchNarrow)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkedRecordSearchBroad)->Arg(100'000)->Unit(benchmark::kMillisecond);
// Manual time is used for the two picker benchmarks because each iteration reports its own wall
// time, including the wait for the search to finish; the three above use the library's own timing.
BENCHMARK(BM_LinkedRecordPickerOpen)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkedRecordPickerKeystroke)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Set before QApplication, which reads it on construction; a platform chosen by the caller
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // No widget cleanup is needed here: the pickers are local to their benchmarks and are gone
    // before the application object is destroyed.
    return MainThreadTimingApplication::runSelectedBenchmarks(argc, argv);
}
