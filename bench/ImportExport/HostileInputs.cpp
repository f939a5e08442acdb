// The hostile files of the import limits, made once and then read one per process, so that
// `/usr/bin/time -v` gives each case's elapsed time and peak memory:
//   HostileInputs make DIR         writes every file into DIR
//   HostileInputs read CASE DIR    reads one and prints its outcome and wall time
// Cases: nested-xml (a 31 KB workbook whose worksheet is 10 million unclosed elements),
// shared-strings (30 million one-letter shared strings), empty-shared-strings (100 million
// empty ones), long-line-csv (one 200 MB line), html-spans (20 cells of colspan and rowspan
// 1000 over 1000 rows of clipboard HTML).

#include "ImportExport/HtmlTableText.h"
#include "ImportExport/SpreadsheetFileImport.h"
#include "ImportExport/ZipPackageWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>

using namespace zavovoz;

namespace {

// Serves twice: as the namespace of the r: prefix in the workbook part and, with "/worksheet"
// appended, as the type of the relationship that leads to the sheet.
const QByteArray relationshipsNS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Writes a minimal package with one sheet. An empty sharedStrings leaves that part out altogether.
void writeWorkbook(const QString& path, const QByteArray& worksheet, const QByteArray& sharedStrings = {})
{
    ZipPackageWriter writer;
    writer.add(QStringLiteral("xl/workbook.xml"),
        "<workbook xmlns:r=\"" + relationshipsNS
            + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The Id has to equal the r:id of the sheet element above, and the target is relative to xl/,
    // so it names the worksheet part added next.
    writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationshipsNS
            + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), worksheet);
    if (!sharedStrings.isEmpty())
        writer.add(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
    writer.save(path);
}

// The cell's type "s" makes its value 0 an index into the shared strings. The sheet itself is
// tiny, so the weight of the two cases that use it lies in the string table.
const QByteArray oneSharedCell
    = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";

// The first row holds the 20 cells and 999 empty rows follow, so each rowspan has its full 1000
// rows to reach down. Expanded completely, that is 20 * 1000 columns by 1000 rows, or 20 million
// places from a short text.
QString htmlSpans()
{
    return QStringLiteral("<table><tr>") + QStringLiteral("<td colspan=1000 rowspan=1000>x</td>").repeated(20)
        + QStringLiteral("</tr>") + QStringLiteral("<tr></tr>").repeated(999) + QStringLiteral("</table>");
}

// Expects the folder to exist. The file names must match those in the case table of main, which is
// how a later read finds them.
void make(const QDir& folder)
{
    // Each <a> opens inside the one before and none is closed, so the depth grows with every
    // element: 3 bytes each, about 30 MB before compression.
    writeWorkbook(
        folder.filePath("nested-xml.xlsx"), "<worksheet><sheetData>" + QByteArray("<a>").repeated(10'000'000));
    // 17 bytes per entry, about 510 MB of XML before compression.
    writeWorkbook(folder.filePath("shared-strings.xlsx"), oneSharedCell,
        "<sst>" + QByteArray("<si><t>a</t></si>").repeated(30'000'000) + "</sst>");
    writeWorkbook(folder.filePath("empty-shared-strings.xlsx"), oneSharedCell,
        "<sst>" + QByteArray("<si/>").repeated(100'000'000) + "</sst>");
    QFile csv(folder.filePath("long-line-csv.csv"));
    if (csv.open(QIODevice::WriteOnly))
        csv.write(QByteArray(200'000'000, 'x'));
    QFile html(folder.filePath("html-spans.html"));
    if (html.open(QIODevice::WriteOnly))
        html.write(htmlSpans().toUtf8());
    // Lists whatever files the folder holds, including earlier ones; for the workbooks this is the
    // size of the compressed package.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files))
        std::printf("%s %lld bytes\n", qPrintable(file.fileName()), file.size());
}

// Lets an exception from the import pass through to main, which turns it into the "refused"
// outcome.
QString importFile(const QString& path)
{
    const ImportedSpreadsheet imported = SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(path));
    qsizetype cells = 0;
    for (const SpreadsheetSheet& sheet : imported.workbook.sheets())
        cells += sheet.cells().size();
    return QStringLiteral("imported, %1 cells").arg(cells);
}

QString pasteRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no file");
    const auto rows = HtmlTableText::rows(QString::fromUtf8(file.readAll()));
    qsizetype places = 0;
    // A result without a value counts as no rows. Places are summed row by row, so rows of
    // different lengths are counted correctly.
    for (const QStringList& row : rows.value_or(DelimitedRows()))
        places += row.size();
    return QStringLiteral("read, %1 rows, %2 places").arg(rows ? rows->size() : 0).arg(places);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("make")) {
        QDir().mkpath(arguments[2]);
        make(QDir(arguments[2]));
        return 0;
    }
    // Maps the case name on the command line to its file and the function that reads it; the HTML
    // goes through the table reader instead of the file import.
    const std::map<QString, std::pair<QString, std::function<QString(const QString&)>>> cases {
        { "nested-xml", { "nested-xml.xlsx", importFile } },
        { "shared-strings", { "shared-strings.xlsx", importFile } },
        { "empty-shared-strings", { "empty-shared-strings.xlsx", importFile } },
        { "long-line-csv", { "long-line-csv.csv", importFile } },
        { "html-spans", { "html-spans.html", pasteRows } },
    };
    // A wrong argument count or verb gives end() just as an unknown case does, so one check covers
    // them all.
    const auto found
        = arguments.size() == 4 && arguments[1] == QLatin1String("read") ? cases.find(arguments[2]) : cases.end();
    if (found == cases.end()) {
        std::fprintf(stderr, "usage: HostileInputs make DIR | read CASE DIR\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    // A refusal is a result like any other: its message is printed with the time it took, and the
    // exit status stays 0. A std::bad_alloc would be reported this way too.
    try {
        outcome = found->second.second(QDir(arguments[3]).filePath(found->second.first));
    } catch (const std::exception& failure) {
        outcome = QStringLiteral("refused: ") + QString::fromUtf8(failure.what());
    }
    std::printf("%s: %s (%lld ms)\n", qPrintable(found->first), qPrintable(outcome), timer.elapsed());
    return 0;
}
