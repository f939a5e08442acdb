/*
 * Tests the workbook writer from its text pieces up to the finished file. Tables built by tableOf
 * go through worksheetXML, cellXML, validSheetName and workbookXML, whose output is compared as
 * exact text. The last two tests write whole packages, one checked part by part with
 * ZipPackageReader and one read back with XLSXWorkbookReader to see which values survive the trip.
 */
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/XLSXWorkbookReader.h"
#include "ImportExport/XLSXWorkbookWriter.h"
#include "ImportExport/ZipPackageReader.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Each tuple is row, column, text, counted from 1. The type of a cell follows from its text, and a
// repeated address keeps the last text.
SpreadsheetSheet tableOf(const QList<std::tuple<int, int, QString>>& cells)
{
    SpreadsheetSheet sheet;
    sheet.setName(QStringLiteral("Sheet"));
    for (const auto& [row, column, text] : cells)
        sheet.mutableCells().insert(CellAddress(row, column), Cell::fromRawValue(text));
    return sheet;
}

// Cuts out what lies between the sheetData tags; 11 is the length of the opening tag. It relies on
// the writer using an opening and a closing tag even when there are no rows.
QString sheetDataOf(const SpreadsheetSheet& table)
{
    const QString xml = XLSXWorkbookWriter::worksheetXML(table);
    const qsizetype start = xml.indexOf(u"<sheetData>");
    const qsizetype end = xml.indexOf(u"</sheetData>");
    return xml.mid(start + 11, end - start - 11);
}

TEST(XLSXWorkbookWriter, WritesTheWorksheetText)
{
    SpreadsheetSheet table = tableOf({ { 1, 1, "Name" }, { 1, 2, "Qty" }, { 2, 1, "a<b & \"c\" 'd'" }, { 2, 2, " 42 " },
        { 3, 1, "=IF(B2<1,\"x\",B2)" }, { 3, 2, "true" } });
    table.mutableColumnWidths().insert(1, 40);
    // Column 2 has no stored width and gets a default one. A number keeps its blanks, as in " 42
    // ", a formula loses its equals sign and gets no stored result, and "true" goes out as text,
    // because the reader would give back a boolean as 1.
    EXPECT_EQ(XLSXWorkbookWriter::worksheetXML(table),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
        "<dimension ref=\"A1:B3\"/>\n"
        "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>\n"
        "<sheetFormatPr defaultRowHeight=\"15\"/>\n"
        "<cols><col min=\"1\" max=\"1\" width=\"8.0\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"2\" width=\"24.571428571428573\" customWidth=\"1\"/></cols>\n"
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>Qty</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a&lt;b &amp; &quot;c&quot; &apos;d&apos;</t></is></c>"
        "<c r=\"B2\"><v> 42 </v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><f>IF(B2&lt;1,&quot;x&quot;,B2)</f></c>"
        "<c r=\"B3\" t=\"inlineStr\"><is><t>true</t></is></c></row></sheetData>\n"
        "</worksheet>");
}

TEST(XLSXWorkbookWriter, ExtentColumnsAndCellKinds)
{
    const QString empty = XLSXWorkbookWriter::worksheetXML(SpreadsheetSheet {});
    // An empty table still reports a one-cell extent and one column, but writes no row.
    EXPECT_TRUE(empty.contains("<dimension ref=\"A1:A1\"/>"));
    EXPECT_EQ(empty.count("<col "), 1);
    EXPECT_TRUE(empty.contains("<sheetData></sheetData>"));

    const QString far = XLSXWorkbookWriter::worksheetXML(tableOf({ { 5, 28, "x" } }));
    // AB is 26 + 2 = 28. Columns are written for the whole extent, while of the five rows only the
    // one with a cell is.
    EXPECT_TRUE(far.contains("<dimension ref=\"A1:AB5\"/>"));
    EXPECT_EQ(far.count("<col "), 28);
    EXPECT_EQ(far.count("<row "), 1);

    // Numbers that are not finite stay text, and so does 1e999, which overflows to infinity.
    // Hexadecimal is turned into decimal, 16 + 15 = 31. Control characters that XML forbids are
    // dropped, but a carriage return becomes a character reference, since a parser would otherwise
    // fold CR LF into one newline. The NUL is added as a QChar because it would end the C string.
    const struct {
        QString text;
        QString expected;
    } cells[] = {
        { "2024-01-05", "<c r=\"A1\" t=\"inlineStr\"><is><t>2024-01-05</t></is></c>" },
        { "NaN", "<c r=\"A1\" t=\"inlineStr\"><is><t>NaN</t></is></c>" },
        { "-inf", "<c r=\"A1\" t=\"inlineStr\"><is><t>-inf</t></is></c>" },
        { "1e999", "<c r=\"A1\" t=\"inlineStr\"><is><t>1e999</t></is></c>" },
        { "0x1F", "<c r=\"A1\"><v>31.0</v></c>" },
        { "-2.5e3", "<c r=\"A1\"><v>-2.5e3</v></c>" },
        { QString("bell\x07, vt\x0B, nul") + QChar(0) + "\r\nend",
            "<c r=\"A1\" t=\"inlineStr\"><is><t>bell, vt, nul&#13;\nend</t></is></c>" },
    };
    for (const auto& c : cells)
        EXPECT_EQ(XLSXWorkbookWriter::cellXML(1, 1, c.text), c.expected) << c.text.toStdString();
}

TEST(XLSXWorkbookWriter, ButtonColumnsWriteTheirLabel)
{
    SpreadsheetSheet table = tableOf({ { 1, 1, "Name" }, { 1, 2, "Action" }, { 2, 1, "a" }, { 3, 1, "b" } });
    table.setUsesHeaderRow(true);
    // B2 and B3 hold no cell, yet the button column gives each data row its label. Row 1 is the
    // header row and keeps its own text.
    table.mutableColumnTypes().insert(2, SheetColumnType::button);
    EXPECT_EQ(sheetDataOf(table),
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>Action</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t></is></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t>Run</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>b</t></is></c>"
        "<c r=\"B3\" t=\"inlineStr\"><is><t>Run</t></is></c></row>");
}

TEST(XLSXWorkbookWriter, MakesSheetNamesValid)
{
    // Characters not allowed in sheet names become underscores one for one, and a long name is cut
    // at 31 characters even if that leaves a blank at the end. Outer quotes are removed, and a
    // blank name gets a stock one. Taken names are compared without regard to case, and the number
    // rises until the name is free.
    const struct {
        QString name;
        QSet<QString> taken;
        QString expected;
    } cases[] = {
        { "Q3/Q4 plan [draft]: *?", {}, "Q3_Q4 plan _draft__ __" },
        { "A name that is far longer than thirty-one characters", {}, "A name that is far longer than " },
        { "'quoted'", {}, "quoted" },
        { "   ", {}, "Sheet1" },
        { "Tab\there", {}, "Tab_here" },
        { "Budget", { "budget" }, "Budget (2)" },
        { "Budget", { "budget", "Budget (2)" }, "Budget (3)" },
        { "Orders & more", {}, "Orders & more" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(XLSXWorkbookWriter::validSheetName(c.name, c.taken), c.expected) << c.name.toStdString();
    // The ampersand is valid in a name, so validSheetName keeps it; escaping is left to the step
    // that writes the XML.
    EXPECT_TRUE(XLSXWorkbookWriter::workbookXML("Orders & more").contains("name=\"Orders &amp; more\""));
}

TEST(XLSXWorkbookWriter, WritesTheFivePartsAndReplacesAnEarlierFile)
{
    zavovoz::testing::TemporaryFolder folder;
    const QString path = folder.filePath("out.xlsx");
    {
        // The inner scope closes the old file, so its bytes are on disk before the export replaces
        // them.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older export");
    }
    SpreadsheetSheet table = tableOf({ { 1, 1, "x" } });
    table.setName(QStringLiteral("Q1/Q2"));
    XLSXWorkbookWriter::write(Workbook(1, "Book", { table }, 0, {}, {}), path);
    const ZipPackageReader package(path);
    EXPECT_EQ(package.entryPaths(),
        (QStringList { "[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels", "xl/workbook.xml",
            "xl/worksheets/sheet1.xml" }));
    EXPECT_TRUE(QString::fromUtf8(package.read("xl/workbook.xml")).contains("name=\"Q1_Q2\""));
    EXPECT_EQ(package.read("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/>\n"
        "</Relationships>");

    // Folders missing from the path are not created; the write fails with an error.
    EXPECT_THROW(
        XLSXWorkbookWriter::write(Workbook(1, "Book", { table }, 0, {}, {}), folder.filePath("no/such/dir.xlsx")),
        SpreadsheetFileError);
}

TEST(XLSXWorkbookWriter, RoundTripsThroughTheReader)
{
    zavovoz::testing::TemporaryFolder folder;
    // The header row is never declared here, so the flag checked after reading comes from
    // detection. The table starts at A1 without gaps, which keeps addresses and formula references
    // unchanged.
    SpreadsheetSheet table = tableOf({ { 1, 1, "Item" }, { 1, 2, "Price" }, { 1, 3, "Paid" }, { 1, 4, "Due" },
        { 1, 5, "Total" }, { 2, 1, "Chair <oak>" }, { 2, 2, "40" }, { 2, 3, "true" }, { 2, 4, "2024-01-05" },
        { 2, 5, "=B2*2" }, { 3, 1, "Lamp\x0B & co\r\nnew line" }, { 3, 2, "12.5" }, { 3, 3, "false" },
        { 3, 4, "2024-02-01" }, { 3, 5, "=B3*2" }, { 4, 1, "NaN" }, { 5, 1, "inf" } });
    table.setName(QStringLiteral("Prices"));
    const QString path = folder.filePath("Round trip.xlsx");
    XLSXWorkbookWriter::write(Workbook(1, "Book", { table }, 0, {}, {}), path);

    const Workbook read = XLSXWorkbookReader::read(path);
    // The name comes from the file, not from "Book", the name given to the written workbook.
    EXPECT_EQ(read.name(), "Round trip");
    ASSERT_EQ(read.sheets().size(), 1);
    const SpreadsheetSheet& sheet = read.sheets()[0];
    EXPECT_EQ(sheet.name(), "Prices");
    EXPECT_TRUE(sheet.usesHeaderRow());
    EXPECT_EQ(sheet.cells().value(CellAddress(2, 1)).rawValue, "Chair <oak>");
    // The vertical tab is lost in writing, while the carriage return survives thanks to its
    // character reference.
    EXPECT_EQ(sheet.cells().value(CellAddress(3, 1)).rawValue, QString("Lamp & co\r\nnew line"));
    EXPECT_EQ(sheet.cells().value(CellAddress(3, 2)).rawValue, "12.5");
    EXPECT_EQ(sheet.cells().value(CellAddress(3, 2)).type, CellType::number);
    EXPECT_EQ(sheet.cells().value(CellAddress(2, 3)).rawValue, "true");
    EXPECT_EQ(sheet.cells().value(CellAddress(2, 5)).rawValue, "=B2*2");
    // The file holds no result for this formula, so 12.5 * 2 is worked out from the cells that
    // were read.
    EXPECT_EQ(sheet.cells().value(CellAddress(3, 5)).computedValue(), "25");
    EXPECT_EQ(sheet.cells().value(CellAddress(4, 1)).rawValue, "NaN");
    EXPECT_EQ(sheet.cells().value(CellAddress(5, 1)).rawValue, "inf");
    EXPECT_EQ(sheet.cells().value(CellAddress(5, 1)).type, CellType::text);
    EXPECT_EQ(sheet.columnTypes().value(2), SheetColumnType::number);
    // Dates travel as plain text, so the column type is found again from the values.
    EXPECT_EQ(sheet.columnTypes().value(4), SheetColumnType::date);
}

} // namespace
