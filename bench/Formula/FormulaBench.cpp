// Recalculation of a 100,000-row table with three formula columns and one SUM over the whole
// A column, side by side with the JavaScript spreadsheet engine on the same sheet.
//
// Running it:
//   (cd bench/Formula/hyperformula && npm install)   # once; the baseline only
//   build/bench/Formula/FormulaBench
// The engine runs first, in a child process (node bench/Formula/hyperformula/run.mjs); its
// times are reported as counters of each case, with the ratio "speedup" (its time over
// ours). Without node or the package the baseline is reported as skipped.
//
// The sheet, in both engines: A = r % 97, B = r % 13 + 0.5, C = A*B, D = C+A/2,
// E = IF(D>100,"big","small"), and F1 = SUM(A1:A100000).
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <optional>

namespace {

using namespace zavovoz;

constexpr qint64 rowCount = 100'000;

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;
};

struct Baseline {
    Figures build;
    Figures edit;
};

// Wall and process CPU time from start() on; the CPU time is steadier on a busy machine.
class Stopwatch {
public:
    void start()
    {
        m_wall.start();
        m_cpu = cpuNow();
    }
    void addTo(Figures& total) const
    {
        total.wallMs += double(m_wall.nsecsElapsed()) / 1e6;
        total.cpuMs += cpuNow() - m_cpu;
    }

private:
    static double cpuNow()
    {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

std::optional<Baseline> baseline;

std::optional<Baseline> runBaseline()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString script = QStringLiteral(ZAVOVOZ_FORMULA_BASELINE_DIR "/run.mjs");
    if (node.isEmpty()) {
        std::fprintf(stderr, "baseline skipped: node is not installed\n");
        return std::nullopt;
    }
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(ZAVOVOZ_FORMULA_BASELINE_DIR));
    process.start(node, { script, QString::number(rowCount) });
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "baseline skipped (run npm install in %s): %s\n", ZAVOVOZ_FORMULA_BASELINE_DIR,
            process.readAllStandardError().left(300).constData());
        return std::nullopt;
    }
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    std::fprintf(stderr, "baseline: %s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    const auto figure = [&](const char* wall, const char* cpu) {
        return Figures { result.value(QLatin1String(wall)).toDouble(), result.value(QLatin1String(cpu)).toDouble() };
    };
    return Baseline { figure("buildMs", "buildCpuMs"), figure("editMs", "editCpuMs") };
}

// Our mean per iteration against the baseline's: the speedup is its time over ours.
void reportAgainst(benchmark::State& state, const Figures& total, Figures Baseline::*figure)
{
    const double iterations = double(state.iterations());
    const Figures ours { total.wallMs / iterations, total.cpuMs / iterations };
    state.counters["ours_ms"] = ours.wallMs;
    state.counters["ours_cpu_ms"] = ours.cpuMs;
    if (!baseline) {
        state.SetLabel("baseline skipped");
        return;
    }
    const Figures& theirs = (*baseline).*figure;
    state.counters["baseline_ms"] = theirs.wallMs;
    state.counters["baseline_cpu_ms"] = theirs.cpuMs;
    state.counters["speedup"] = ours.wallMs > 0 ? theirs.wallMs / ours.wallMs : 0;
    state.counters["speedup_cpu"] = ours.cpuMs > 0 ? theirs.cpuMs / ours.cpuMs : 0;
}

SpreadsheetSheet makeTable()
{
    SpreadsheetSheet sheet;
    sheet.setRowCountHint(rowCount + 20);
    sheet.setColumnCountHint(6);
    sheet.setColumnTypes({ { 1, SheetColumnType::number }, { 2, SheetColumnType::number } });
    SpreadsheetSheet::CellMap& cells = sheet.mutableCells();
    cells.reserve(rowCount * 5 + 1);
    for (qint64 row = 1; row <= rowCount; ++row) {
        const QString r = QString::number(row);
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QString::number(row % 97)));
        cells.insert(CellAddress(row, 2), Cell::fromRawValue(QString::number(row % 13) + QStringLiteral(".5")));
        cells.insert(CellAddress(row, 3), Cell::fromRawValue(QStringLiteral("=A%1*B%1").arg(r)));
        cells.insert(CellAddress(row, 4), Cell::fromRawValue(QStringLiteral("=C%1+A%1/2").arg(r)));
        cells.insert(CellAddress(row, 5), Cell::fromRawValue(QStringLiteral("=IF(D%1>100,\"big\",\"small\")").arg(r)));
    }
    cells.insert(CellAddress(1, 6), Cell::fromRawValue(QStringLiteral("=SUM(A1:A%1)").arg(rowCount)));
    sheet.ensureStableIdentifiers();
    return sheet;
}

const SpreadsheetSheet& table()
{
    static const SpreadsheetSheet sheet = makeTable();
    return sheet;
}

// Graph build, evaluation and writing of every formula, as a project's load does it.
void wholeTable(benchmark::State& state)
{
    FormulaRecalcStats stats;
    Stopwatch stopwatch;
    Figures total;
    for (auto _ : state) {
        state.PauseTiming();
        SpreadsheetSheet sheet = table();
        // Detach from the shared table here, so the timed runs do not pay for the copy: a
        // changing access to each cell copies what the copy still shares.
        for (Cell& cell : sheet.mutableCells())
            benchmark::DoNotOptimize(cell);
        state.ResumeTiming();
        stopwatch.start();
        stats = FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
        stopwatch.addTo(total);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["formulas"] = double(stats.evaluatedFormulaCount);
    reportAgainst(state, total, &Baseline::build);
}
BENCHMARK(wholeTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// One edit of an A cell: its row's three formulas and the SUM over the column follow.
void editReadBySum(benchmark::State& state)
{
    SpreadsheetSheet sheet = table();
    FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
    const CellAddress edited(rowCount / 2, 1);
    qint64 value = 0;
    qint64 affected = 0;
    Stopwatch stopwatch;
    Figures total;
    for (auto _ : state) {
        stopwatch.start();
        sheet.mutableCells().insert(edited, Cell::fromRawValue(QString::number(1000 + ++value)));
        const auto [formulas, stats] = SheetFormulaGraph::affectedFormulas(sheet, { edited });
        FormulaEvaluator::applyValues(
            FormulaEvaluator::evaluateFormulas(sheet, formulas, FormulaEvaluationContext::empty()), sheet);
        stopwatch.addTo(total);
        affected = stats.affectedFormulaCount;
    }
    state.counters["affected"] = double(affected);
    reportAgainst(state, total, &Baseline::edit);
}
BENCHMARK(editReadBySum)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    baseline = runBaseline();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
