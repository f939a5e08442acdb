// Imports and exports of the generated 10-field table (100,000 records, or 1,000,000 with
// ZAVOVOZ_BENCH_MILLION=1), each beside its baseline in the same iteration:
//  - building the table from parsed CSV rows, against the parse itself (ratio = build / parse);
//  - reading the CSV file into a table as an import does, a piece of bytes at a time, against
//    the text's parse and build from rows held whole (ratio = file read / parse and build);
//  - writing the table's XLSX, against LibreOffice converting the CSV to XLSX;
//  - reading the table's XLSX, against LibreOffice converting that XLSX to CSV;
// the two office conversions as a user sees them, start-up included (speedup = office / ours;
// skipped with an error when soffice is missing). Pick cases with --benchmark_filter.

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchTable.h"
#include "BenchSupport/ExternalConverters.h"
#include "ImportExport/SpreadsheetFileImport.h"
#include "ImportExport/XLSXWorkbookReader.h"
#include "ImportExport/XLSXWorkbookWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <functional>
#include <map>

using namespace zavovoz;

namespace {

// The files of each size, made on first use, so a filtered run builds only what it needs.
struct Files {
    QString csvText;
    QString csvPath;
    QString xlsxPath;
    Workbook workbook;
};

QTemporaryDir& folder()
{
    static QTemporaryDir shared;
    return shared;
}

const Files& files(qint64 records)
{
    static std::map<qint64, Files> made;
    auto found = made.find(records);
    if (found == made.end()) {
        Files files;
        const QByteArray csv = BenchTable::csv(records);
        files.csvText = QString::fromUtf8(csv);
        files.csvPath = folder().filePath(QStringLiteral("table-%1.csv").arg(records));
        QFile file(files.csvPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(csv);
        file.close();
        files.workbook = BenchTable::workbook(records);
        files.xlsxPath = folder().filePath(QStringLiteral("table-%1.xlsx").arg(records));
        XLSXWorkbookWriter::write(files.workbook, files.xlsxPath);
        found = made.emplace(records, files).first;
    }
    return found->second;
}

void BM_CSVBuildTable(benchmark::State& state)
{
    const Files& f = files(state.range(0));
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        DelimitedRows rows;
        baseline += BenchMeasures::secondsOf([&] { rows = DelimitedTextParser::parse(f.csvText); });
        Workbook workbook;
        const double seconds = BenchMeasures::secondsOf(
            [&] { workbook = DelimitedTextParser::makeTable(rows, QStringLiteral("Bench")); });
        ours += seconds;
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(workbook);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
}

void BM_CSVFileRead(benchmark::State& state)
{
    const Files& f = files(state.range(0));
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        baseline += BenchMeasures::secondsOf([&] {
            const Workbook workbook
                = DelimitedTextParser::makeTable(DelimitedTextParser::parse(f.csvText), QStringLiteral("Bench"));
            benchmark::DoNotOptimize(workbook);
        });
        const double seconds = BenchMeasures::secondsOf([&] {
            const ImportedSpreadsheet imported
                = SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(f.csvPath));
            benchmark::DoNotOptimize(imported);
        });
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
}

void runAgainstOffice(
    benchmark::State& state, const QString& officeInput, const QString& officeFormat, const std::function<void()>& ours)
{
    const QString output = folder().filePath(QStringLiteral("office"));
    double oursTotal = 0;
    double office = 0;
    for (auto _ : state) {
        const double seconds = BenchMeasures::secondsOf(ours);
        oursTotal += seconds;
        state.SetIterationTime(seconds);
        const std::optional<double> converted
            = ExternalConverters::officeConversionSeconds(officeInput, officeFormat, output);
        if (!converted) {
            state.SkipWithError("soffice is missing or its conversion failed");
            return;
        }
        office += *converted;
    }
    BenchMeasures::reportSpeedup(state, oursTotal, office);
}

void BM_XLSXWrite(benchmark::State& state)
{
    const Files& f = files(state.range(0));
    const QString path = folder().filePath(QStringLiteral("written.xlsx"));
    runAgainstOffice(state, f.csvPath, QStringLiteral("xlsx"), [&] { XLSXWorkbookWriter::write(f.workbook, path); });
}

void BM_XLSXRead(benchmark::State& state)
{
    const Files& f = files(state.range(0));
    runAgainstOffice(state, f.xlsxPath, QStringLiteral("csv"), [&] {
        const Workbook workbook = XLSXWorkbookReader::read(f.xlsxPath);
        benchmark::DoNotOptimize(workbook);
    });
}

} // namespace

BENCHMARK(BM_CSVBuildTable)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSVFileRead)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XLSXWrite)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XLSXRead)->Apply(BenchMeasures::largeSizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
