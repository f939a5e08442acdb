// Import and export speed on a 100,000-row by 10-column table: CSV parsing against the
// sqlite3 shell importing the same file, and XLSX writing and reading.

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/DelimitedTextWriter.h"
#include "ImportExport/XLSXWorkbookReader.h"
#include "ImportExport/XLSXWorkbookWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

constexpr int rowCount = 100000;
constexpr int columnCount = 10;

DelimitedRows sampleRows()
{
    DelimitedRows rows;
    rows.reserve(rowCount + 1);
    QStringList header;
    for (int c = 1; c <= columnCount; ++c)
        header.append(QStringLiteral("Field %1").arg(c));
    rows.append(header);
    for (int r = 1; r <= rowCount; ++r) {
        rows.append({ QString::number(r), QStringLiteral("Customer %1").arg(r), QString::number(r * 1.25, 'f', 2),
            QStringLiteral("2024-%1-%2")
                .arg(r % 12 + 1, 2, 10, QLatin1Char('0'))
                .arg(r % 28 + 1, 2, 10, QLatin1Char('0')),
            (r % 2) ? QStringLiteral("yes") : QStringLiteral("no"), QStringLiteral("user%1@example.com").arg(r),
            QStringLiteral("Note, with comma %1").arg(r), QStringLiteral("Said \"hi\" %1").arg(r),
            QString::number(r % 97), QStringLiteral("https://example.com/item/%1").arg(r) });
    }
    return rows;
}

// The files are made once, on first use, so a filtered run builds only what it needs.
struct Fixture {
    QTemporaryDir folder;
    DelimitedRows rows = sampleRows();
    QString csvPath;
    QString xlsxPath;
    std::optional<Workbook> workbook;

    const QString& csv()
    {
        if (csvPath.isEmpty()) {
            csvPath = folder.filePath(QStringLiteral("table.csv"));
            QFile file(csvPath);
            file.open(QIODevice::WriteOnly);
            file.write(DelimitedTextWriter::csvText(rows, u',').toUtf8());
        }
        return csvPath;
    }
    const Workbook& table()
    {
        if (!workbook)
            workbook = DelimitedTextParser::makeTable(rows, QStringLiteral("Bench"));
        return *workbook;
    }
    const QString& xlsx()
    {
        if (xlsxPath.isEmpty()) {
            xlsxPath = folder.filePath(QStringLiteral("table.xlsx"));
            XLSXWorkbookWriter::write(table(), xlsxPath);
        }
        return xlsxPath;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_CSVParse(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.csv());
        file.open(QIODevice::ReadOnly);
        const DelimitedRows rows = DelimitedTextParser::parse(QString::fromUtf8(file.readAll()));
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetLabel("read, decode and parse the file");
}

void BM_CSVParseAndMakeTable(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.csv());
        file.open(QIODevice::ReadOnly);
        const Workbook workbook
            = DelimitedTextParser::makeTable(DelimitedTextParser::parse(QString::fromUtf8(file.readAll())), "Bench");
        benchmark::DoNotOptimize(workbook.sheets().size());
    }
}

void BM_SQLiteShellImport(benchmark::State& state)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    Fixture& f = fixture();
    for (auto _ : state) {
        QProcess process;
        process.start(sqlite,
            { QStringLiteral("-csv"), QStringLiteral(":memory:"),
                QStringLiteral(".import ") + f.csv() + QStringLiteral(" t") });
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.SetLabel("sqlite3 -csv :memory: \".import FILE t\"");
}

void BM_XLSXWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = f.folder.filePath(QStringLiteral("written.xlsx"));
    for (auto _ : state)
        XLSXWorkbookWriter::write(f.table(), path);
    state.SetLabel(QStringLiteral("%1 bytes").arg(QFile(path).size()).toStdString());
}

void BM_XLSXRead(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const Workbook workbook = XLSXWorkbookReader::read(f.xlsx());
        benchmark::DoNotOptimize(workbook.sheets().size());
    }
}

} // namespace

BENCHMARK(BM_CSVParse)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CSVParseAndMakeTable)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SQLiteShellImport)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_XLSXWrite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_XLSXRead)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
