/*
 * Tests the workbook reader on small packages made in place. Helpers assemble the XML parts as
 * text, the fixture zips them into a temporary folder, and XLSXWorkbookReader reads the file back,
 * either as a whole or, to compare its two parsers, step by step from shared strings and
 * hyperlinks to cells. Covered are cell kinds, links, the choice of worksheets, the fallback
 * without a workbook part, and the error kind that each sort of broken input gives.
 */
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/XLSXWorkbookReader.h"
#include "ImportExport/ZipPackageReader.h"
#include "ImportExport/ZipPackageWriter.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zavovoz;
using Kind = SpreadsheetFileError::Kind;

namespace {

// BothParsersGiveTheSameCells cuts this text off again by its length, so sheetPart must keep it as
// the very first thing it writes.
const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QString mainNS = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// The relationship types below are built from this string when the program starts. Constants in
// one source file are initialized from top to bottom, so this one must stay above them.
const QString readerRelNS = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString worksheetType = readerRelNS + QStringLiteral("/worksheet");
const QString hyperlinkType = readerRelNS + QStringLiteral("/hyperlink");
const QString chartsheetType = readerRelNS + QStringLiteral("/chartsheet");

// Takes pairs of sheet name and relationship ID. A null name leaves the attribute out altogether,
// while an empty but non-null one would write name="". Nothing is escaped, so names must already
// be valid XML text. The sheets share one sheetId, which leaves r:id as the value that tells them
// apart.
QString workbookPart(const QList<QPair<QString, QString>>& sheets)
{
    QString xml = header + "<workbook xmlns=\"" + mainNS + "\" xmlns:r=\"" + readerRelNS + "\"><sheets>";
    for (const auto& [name, id] : sheets)
        xml += (name.isNull() ? QString("<sheet") : "<sheet name=\"" + name + "\"") + " sheetId=\"1\" r:id=\"" + id
            + "\"/>";
    return xml + "</sheets></workbook>";
}

// Each tuple is ID, type, target. The target is written as given, so that tests can pass leading
// slashes, backslashes and upward paths; an empty list gives a valid part without entries.
QString relationshipsPart(const QList<std::tuple<QString, QString, QString>>& relationships)
{
    QString xml = header + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, type, target] : relationships)
        xml += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

// The body goes in raw, which lets a test put hyperlinks after the sheet data or leave tags
// unclosed on purpose.
QString sheetPart(const QString& body)
{
    return header + "<worksheet xmlns=\"" + mainNS + "\" xmlns:r=\"" + readerRelNS + "\">" + body + "</worksheet>";
}

// The test framework makes a new fixture object for each test, so the folder and the counter start
// afresh every time.
class XLSXReaderTest : public ::testing::Test {
protected:
    // Zips the parts, given as name and text, into a new file and returns its path. The counter
    // goes up first, giving book1.xlsx, book2.xlsx and so on, so one test can hold several
    // packages at once.
    QString package(const QList<QPair<QString, QString>>& parts)
    {
        const QString path = m_folder.filePath(QStringLiteral("book%1.xlsx").arg(++m_count));
        ZipPackageWriter writer;
        for (const auto& [name, text] : parts)
            writer.add(name, text.toUtf8());
        writer.save(path);
        return path;
    }
    // Turns the outcome of a read into a value to compare: the kind of the error, or nullopt when
    // the read succeeds. An exception of another type is not caught and fails the test.
    std::optional<Kind> readError(const QString& path)
    {
        try {
            XLSXWorkbookReader::read(path);
        } catch (const SpreadsheetFileError& error) {
            return error.kind();
        }
        return std::nullopt;
    }
    zavovoz::testing::TemporaryFolder m_folder;
    int m_count = 0;
};

TEST_F(XLSXReaderTest, ReadsCellKindsSharedStringsAndFormulas)
{
    // Only indexes 0 and 1 exist here. The second entry is split into runs, and its text is the
    // runs joined: "Ri" and "ch & bold".
    const QString shared = header + "<sst xmlns=\"" + mainNS + "\"><si><t>Name</t></si>"
        + "<si><r><t>Ri</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ch &amp; bold</t></r></si></sst>";
    const QString sheet = sheetPart(
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>Kind</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c><c r=\"B3\" t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>-1</v></c><c r=\"B4\"><f>1+1</f><v>2</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>1.0</v></c><c r=\"B5\"><v>45296</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c "
        "r=\"B6\"><v><![CDATA[hidden]]></v></c>"
        "<c r=\"$C$6\"><v>lost</v></c><c><v>no address</v></c></row>"
        "</sheetData>");
    // The block starts at A1 and has no empty rows, so packing it moves nothing and the addresses
    // checked below are those of the worksheet.
    const Workbook workbook = XLSXWorkbookReader::read(package({
        { "xl/workbook.xml", workbookPart({ { " Data ", "rId1" } }) },
        { "xl/_rels/workbook.xml.rels", relationshipsPart({ { "rId1", worksheetType, "worksheets/sheet1.xml" } }) },
        { "xl/sharedStrings.xml", shared },
        { "xl/worksheets/sheet1.xml", sheet },
    }));
    ASSERT_EQ(workbook.sheets().size(), 1);
    const SpreadsheetSheet& table = workbook.sheets()[0];
    // The blanks around the sheet name are trimmed.
    EXPECT_EQ(table.name(), "Data");
    const auto raw = [&](int row, int column) { return table.cells().value(CellAddress(row, column)).rawValue; };
    EXPECT_EQ(raw(1, 1), "Name");
    EXPECT_EQ(raw(1, 2), "Kind");
    EXPECT_EQ(raw(2, 1), "Rich & bold");
    EXPECT_EQ(raw(2, 2), "1");
    // A boolean arrives as the number 1, not as the text "true".
    EXPECT_EQ(table.cells().value(CellAddress(2, 2)).type, CellType::number);
    // An index that names no shared string leaves the cell with its written value. That holds for
    // 3, which is past the end, for -1, and for 1.0, which is not a whole-number text.
    EXPECT_EQ(raw(3, 1), "3");
    EXPECT_EQ(raw(3, 2), "#DIV/0!");
    EXPECT_EQ(raw(4, 1), "-1");
    // The formula wins over the stored result 2 and gets its leading equals sign back.
    EXPECT_EQ(raw(4, 2), "=1+1");
    EXPECT_EQ(raw(5, 1), "1.0");
    EXPECT_EQ(raw(5, 2), "45296"); // a date serial stays a number
    EXPECT_EQ(raw(6, 1), "=\"a\"&\"b\"");
    // A value made only of a CDATA section counts as no value, so no cell is stored.
    EXPECT_FALSE(table.cells().contains(CellAddress(6, 2)));
    // A cell's own address may not carry dollar signs; such a cell is skipped without an error.
    EXPECT_FALSE(table.cells().contains(CellAddress(6, 3)));
}

TEST_F(XLSXReaderTest, AppliesHyperlinks)
{
    // The links cover one case each: a target for plain text, a one-cell range on text that is
    // already a web address, a location on an empty cell, a cell that does not exist, a range that
    // is too large, and an ID without a relationship.
    const QString sheet
        = sheetPart("<sheetData>"
                    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Site</t></is></c><c r=\"B1\" "
                    "t=\"inlineStr\"><is><t>Other</t></is></c></row>"
                    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Docs</t></is></c>"
                    "<c r=\"B2\" t=\"inlineStr\"><is><t>https://own.example</t></is></c></row>"
                    "<row r=\"3\"><c r=\"A3\"/><c r=\"B3\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                    "</sheetData>"
                    "<hyperlinks><hyperlink ref=\"A2\" r:id=\"rId5\"/><hyperlink ref=\"B2:B2\" r:id=\"rId5\"/>"
                    "<hyperlink ref=\"A3\" location=\"Sheet2!A1\"/><hyperlink ref=\"D9\" r:id=\"rId5\"/>"
                    "<hyperlink ref=\"A1:Z1000\" r:id=\"rId6\"/><hyperlink ref=\"A1\" r:id=\"rId404\"/></hyperlinks>");
    const Workbook workbook = XLSXWorkbookReader::read(package({
        { "xl/workbook.xml", workbookPart({ { "Links", "rId1" } }) },
        { "xl/_rels/workbook.xml.rels", relationshipsPart({ { "rId1", worksheetType, "/xl/worksheets/sheet1.xml" } }) },
        { "xl/worksheets/sheet1.xml", sheet },
        { "xl/worksheets/_rels/sheet1.xml.rels",
            relationshipsPart({ { "rId5", hyperlinkType, "https://docs.example/page" },
                { "rId6", hyperlinkType, "https://big.example" } }) },
    }));
    const SpreadsheetSheet& table = workbook.sheets().value(0);
    // The last link also points at A1, but its ID rId404 is not in the relationships, so the text
    // stays.
    EXPECT_EQ(table.cells().value(CellAddress(1, 1)).rawValue, "Site"); // the 26000-cell range is ignored
    EXPECT_EQ(table.cells().value(CellAddress(2, 1)).rawValue, "https://docs.example/page");
    // Text that is itself a web address is kept and not replaced by the link's target.
    EXPECT_EQ(table.cells().value(CellAddress(2, 2)).rawValue, "https://own.example");
    // A3 has no value of its own, yet the link's location is enough to give it a cell.
    EXPECT_EQ(table.cells().value(CellAddress(3, 1)).rawValue, "Sheet2!A1");
    EXPECT_FALSE(table.cells().contains(CellAddress(9, 4)));
}

TEST_F(XLSXReaderTest, HyperlinksNeedTheWorksheetRelationships)
{
    // A location needs no relationship to be resolved, but without a relationships part for the
    // worksheet the link is still not applied. This is why the parser comparison below adds a part
    // with an empty list.
    const QString sheet
        = sheetPart("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Docs</t></is></c></row></sheetData>"
                    "<hyperlinks><hyperlink ref=\"A1\" location=\"Elsewhere\"/></hyperlinks>");
    const Workbook workbook = XLSXWorkbookReader::read(package({
        { "xl/workbook.xml", workbookPart({ { "S", "rId1" } }) },
        { "xl/_rels/workbook.xml.rels", relationshipsPart({ { "rId1", worksheetType, "worksheets/sheet1.xml" } }) },
        { "xl/worksheets/sheet1.xml", sheet },
    }));
    EXPECT_EQ(workbook.sheets().value(0).cells().value(CellAddress(1, 1)).rawValue, "Docs");
}

TEST_F(XLSXReaderTest, ChoosesWorksheetsAndResolvesTargets)
{
    // Two headers over two values, the smallest block that counts as a table. The lonely sheet
    // below has a single cell and so cannot have a header row.
    const QString block = sheetPart("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>H1</t></is></c><c "
                                    "r=\"B1\" t=\"inlineStr\"><is><t>H2</t></is></c></row>"
                                    "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c></row></sheetData>");
    const QString lonely
        = sheetPart("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>note</t></is></c></row></sheetData>");
    // Targets are tried relative to xl/, with a backslash and from the package root. The chart
    // sheet is skipped for its type although its part holds a full block, rId9 has no
    // relationship, and the last target climbs out of the package; these three are passed over
    // without an error.
    const Workbook workbook = XLSXWorkbookReader::read(package({
        { "xl/workbook.xml",
            workbookPart({ { "One", "rId1" }, { "Two", "rId2" }, { "Three", "rId3" }, { QString(), "rId4" },
                { "Chart", "rId5" }, { "Gone", "rId9" }, { "Up", "rId6" } }) },
        { "xl/_rels/workbook.xml.rels",
            relationshipsPart({ { "rId1", worksheetType, "worksheets/sheet1.xml" },
                { "rId2", worksheetType, "xl/worksheets/sheet2.xml" },
                { "rId3", worksheetType, "worksheets\\sheet3.xml" },
                { "rId4", worksheetType, "/xl/worksheets/sheet4.xml" },
                { "rId5", chartsheetType, "chartsheets/sheet1.xml" },
                { "rId6", worksheetType, "../../sheet1.xml" } }) },
        { "xl/worksheets/sheet1.xml", block },
        { "xl/worksheets/sheet2.xml", lonely },
        { "xl/worksheets/sheet3.xml", block },
        { "xl/worksheets/sheet4.xml", block },
        { "xl/chartsheets/sheet1.xml", block },
    }));
    // The worksheet without a header block is left out once another has one.
    QStringList names;
    for (const SpreadsheetSheet& sheet : workbook.sheets())
        names.append(sheet.name());
    // "Table" is the sheet whose name attribute was left out.
    EXPECT_EQ(names, (QStringList { "One", "Three", "Table" }));

    // When no worksheet has a block, every worksheet becomes a plain table.
    const Workbook plain = XLSXWorkbookReader::read(package({
        { "xl/workbook.xml", workbookPart({ { "A", "rId1" }, { "B", "rId2" } }) },
        { "xl/_rels/workbook.xml.rels",
            relationshipsPart({ { "rId1", worksheetType, "worksheets/sheet1.xml" },
                { "rId2", worksheetType, "worksheets/sheet2.xml" } }) },
        { "xl/worksheets/sheet1.xml", lonely },
        { "xl/worksheets/sheet2.xml", lonely },
    }));
    ASSERT_EQ(plain.sheets().size(), 2);
    EXPECT_FALSE(plain.sheets()[0].usesHeaderRow());
    EXPECT_EQ(plain.sheets()[1].rowCountHint(), 52);
}

TEST_F(XLSXReaderTest, FallsBackToTheFirstWorksheetPart)
{
    // With no workbook part the reader takes the worksheet part directly. The lone value makes a
    // plain table, so it stays at B2 and is not packed to A1.
    const Workbook fallback = XLSXWorkbookReader::read(package({ { "xl/worksheets/sheet1.xml",
        sheetPart("<sheetData><row r=\"2\"><c r=\"B2\"><v>7</v></c></row></sheetData>") } }));
    ASSERT_EQ(fallback.sheets().size(), 1);
    EXPECT_EQ(fallback.sheets()[0].name(), "Table");
    EXPECT_EQ(fallback.sheets()[0].cells().value(CellAddress(2, 2)).rawValue, "7");

    const Workbook empty
        = XLSXWorkbookReader::read(package({ { "xl/worksheets/sheet1.xml", sheetPart("<sheetData/>") } }));
    // A worksheet without cells still gives one empty table; only a package with no worksheet part
    // at all is an error.
    ASSERT_EQ(empty.sheets().size(), 1);
    EXPECT_TRUE(empty.sheets()[0].cells().isEmpty());

    EXPECT_EQ(readError(package({ { "docProps/app.xml", "<x/>" } })), Kind::fileReadNoSuchFile);
}

// Parts the quick reader declines (here for their document type) go to the full parser;
// both must give the same cells, whatever order and markup the worksheet uses.
TEST_F(XLSXReaderTest, BothParsersGiveTheSameCells)
{
    // Written without the XML declaration, as each of the two packages puts its own text in front.
    // The entries are, from 0: padded text, joined runs, escaped characters, and text with a
    // phonetic run.
    const QString shared = "<sst xmlns=\"" + mainNS + "\"><si><t xml:space=\"preserve\"> padded </t></si>"
        + "<si><r><t>Rich</t></r><r><rPr><i/></rPr><t> run</t></r></si><si><t>a&lt;b&#x1F600;</t></si>"
        + "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si></sst>";
    // Rows come as 3, 1, 2, 7, 5 and cells within a row out of order. Column XFE is 24 * 676 + 6 *
    // 26 + 5 = 16385, one past the last worksheet column, and row 1048577 is one past the last
    // row; both cells must vanish.
    const QString body
        = "<sheetData>"
          "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>2</v></c><c r=\"A3\"><v>3.5</v></c></row>"
          "<row r=\"1\"><c r=\"A1\" t=\"s\" s=\"4\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>liné</t></r></is></c></row>"
          "<row r=\"2\"/>"
          "<row r=\"7\"><c r=\"c7\"><f>SUM(A1:A3)</f><v>3.5</v></c><c r=\" D7 \" t=\"str\"><v>one\r\ntwo</v></c>"
          "<c r=\"E7\" t=\"b\"><v>1</v></c><c r=\"Z7\" t=\"s\"><v>3</v></c><c r=\"F7\"/><c r=\"G7\" "
          "t=\"s\"><v>9</v></c>"
          "<c r=\"H7\" t=\"&#x73;\"><v>2</v></c><c r=\"AA7\"><v><![CDATA[x]]>kept</v></c></row>"
          "<row r=\"5\"><c r=\"A5\"><v>-1e3</v></c><c r=\"XFE5\"><v>beyond</v></c><c r=\"A1048577\"><v>below</v></c>"
          "</row></sheetData>"
          "<hyperlinks><hyperlink ref=\"B3\" location=\"Elsewhere\"/></hyperlinks>";
    const QString plainPath
        = package({ { "xl/sharedStrings.xml", header + shared }, { "xl/worksheets/sheet1.xml", sheetPart(body) },
            { "xl/worksheets/_rels/sheet1.xml.rels", relationshipsPart({}) } });
    // An XML declaration may stand only at the very start of a document, so it is cut off before
    // the document type is put in front.
    const QString typedPath = package({ { "xl/sharedStrings.xml", "<!DOCTYPE sst>" + shared },
        { "xl/worksheets/sheet1.xml", "<!DOCTYPE worksheet>" + sheetPart(body).mid(header.size()) },
        { "xl/worksheets/_rels/sheet1.xml.rels", relationshipsPart({}) } });
    // Calls the reader's steps one by one, because the cells need the shared strings and the
    // hyperlinks first. This skips table building, so addresses are those of the worksheet.
    const auto cellsOf = [](const QString& path) {
        const ZipPackageReader reader(path);
        const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
        return XLSXWorkbookReader::readWorksheetCells(reader, part, XLSXWorkbookReader::readSharedStrings(reader),
            XLSXWorkbookReader::readHyperlinks(reader, part));
    };
    const SheetCells plain = cellsOf(plainPath);
    EXPECT_EQ(plain, cellsOf(typedPath));
    // The lower-case c7 and the padded D7 are still found, and the line break in D7 is a single
    // newline because XML parsing folds CR LF. G7 keeps its index 9, which has no string. H7
    // spells its type as a character reference, so it must be decoded before index 2 is looked up.
    // In AA7 only the text after the CDATA section remains.
    const QList<std::pair<CellAddress, QString>> expected = {
        { CellAddress(1, 1), " padded " },
        { CellAddress(1, 2), "Rich run" },
        { CellAddress(1, 3), "inliné" },
        { CellAddress(3, 1), "3.5" },
        { CellAddress(3, 2), "Elsewhere" },
        { CellAddress(5, 1), "-1e3" },
        { CellAddress(7, 3), "=SUM(A1:A3)" },
        { CellAddress(7, 4), "one\ntwo" },
        { CellAddress(7, 5), "1" },
        { CellAddress(7, 7), "9" },
        { CellAddress(7, 8), "a<b\U0001F600" },
        { CellAddress(7, 26), "東京トウキョウ" }, // phonetic runs join the text as every run does
        { CellAddress(7, 27), "kept" },
    };
    // The loop below cannot notice extra cells; the count does, so F7, XFE5 and A1048577 are known
    // to be absent.
    EXPECT_EQ(plain.size(), expected.size());
    for (const auto& [address, text] : expected)
        EXPECT_EQ(plain.value(address).rawValue, text) << address.a1Reference().toStdString();
    EXPECT_EQ(plain.value(CellAddress(5, 1)).type, CellType::number);
    EXPECT_EQ(plain.value(CellAddress(1, 1)).type, CellType::text);
}

TEST_F(XLSXReaderTest, MalformedInputGivesErrors)
{
    // Wraps a worksheet text in an otherwise correct package, so an error can come only from that
    // worksheet.
    const auto valid = [&](const QString& sheet) {
        return package({
            { "xl/workbook.xml", workbookPart({ { "S", "rId1" } }) },
            { "xl/_rels/workbook.xml.rels", relationshipsPart({ { "rId1", worksheetType, "worksheets/sheet1.xml" } }) },
            { "xl/worksheets/sheet1.xml", sheet },
        });
    };
    EXPECT_EQ(readError(valid(sheetPart("<sheetData><row><c r=\"A1\"><v>1</v></row></sheetData>"))),
        Kind::fileReadCorruptFile);
    EXPECT_EQ(readError(valid("<worksheet><sheetData>")), Kind::fileReadCorruptFile);
    // The vertical tab, 0x0B, is not a legal character in XML 1.0.
    EXPECT_EQ(readError(valid(QString("<worksheet>") + QChar(0x0B) + "</worksheet>")), Kind::fileReadCorruptFile);
    EXPECT_EQ(readError(package({ { "xl/workbook.xml", "<workbook><sheets>" } })), Kind::fileReadCorruptFile);
    // Broken shared strings fail the read even though the worksheet has no cell that uses them.
    EXPECT_EQ(
        readError(package({ { "xl/sharedStrings.xml", "<sst><si>" }, { "xl/worksheets/sheet1.xml", sheetPart("") } })),
        Kind::fileReadCorruptFile);
    // An entity-expansion bomb is refused by the parser, not expanded.
    QString bomb = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">";
    // Each level repeats the one before ten times, so j would stand for 10 * 10^9 = 10^10
    // characters. The first arg() fills %1 and the second fills all ten %2 places.
    for (char level = 'b'; level <= 'j'; ++level)
        bomb += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">")
                    .arg(QChar(level))
                    .arg(QChar(level - 1));
    bomb += "]><worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
            "t=\"inlineStr\"><is><t>&j;</t></is></c></row></sheetData></worksheet>";
    EXPECT_EQ(readError(valid(bomb)), Kind::fileReadCorruptFile);
    // One entry name that leads out of the folder refuses the whole package, though the worksheet
    // beside it is fine.
    EXPECT_EQ(readError(package({ { "../outside.xml", "<x/>" }, { "xl/worksheets/sheet1.xml", sheetPart("") } })),
        Kind::archiveEntryOutsideFolder);

    const QString notZip = m_folder.filePath("plain.xlsx");
    QFile file(notZip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,Age\nAnn,3\n");
    // Closing writes out buffered bytes; without it the reader could find the file empty.
    file.close();
    // The read leaves no folder behind in the temporary folder: a private one, as other suites
    // running at the same time make and remove folders in the shared one.
    const QString privateTemp = m_folder.filePath("temp");
    ASSERT_TRUE(QDir().mkpath(privateTemp));
    // The variable belongs to the whole process, so it has to be put back. The checks in between
    // are EXPECT, not ASSERT, since an early return would leave the later tests with the private
    // folder.
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(privateTemp));
    EXPECT_EQ(readError(notZip), Kind::fileReadCorruptFile);
    EXPECT_TRUE(QDir(privateTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // A null value means that the variable was not set, which differs from set but empty, so it is
    // removed again.
    if (sharedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", sharedTemp);
}

TEST(XLSXWorkbookReader, CellAddressesOfReferences)
{
    EXPECT_EQ(XLSXWorkbookReader::cellAddresses("B2"), (QList<CellAddress> { CellAddress(2, 2) }));
    // The corners may come in either order, and the cells are listed row by row.
    EXPECT_EQ(XLSXWorkbookReader::cellAddresses("B2:A1"),
        (QList<CellAddress> { CellAddress(1, 1), CellAddress(1, 2), CellAddress(2, 1), CellAddress(2, 2) }));
    // An empty second corner is taken as a reference to the first cell alone.
    EXPECT_EQ(XLSXWorkbookReader::cellAddresses("A1:"), (QList<CellAddress> { CellAddress(1, 1) }));
    EXPECT_TRUE(XLSXWorkbookReader::cellAddresses("").isEmpty());
    EXPECT_TRUE(XLSXWorkbookReader::cellAddresses("A1:$B$2").isEmpty());
    // Too large a range gives no cells at all, not a shortened list: 26 * 1000 = 26000 is refused,
    // while 10 * 1000 = 10000 below is still given in full.
    EXPECT_TRUE(XLSXWorkbookReader::cellAddresses("A1:Z1000").isEmpty());
    EXPECT_EQ(XLSXWorkbookReader::cellAddresses("A1:J1000").size(), 10000);
}

} // namespace
