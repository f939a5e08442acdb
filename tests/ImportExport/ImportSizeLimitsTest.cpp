// Imports past the size limits: hostile files, made here and small, end in the refusal
// before the importer builds what they describe; a part named by many sheets costs once;
// XML whose shape would make the parsers' work explode is refused before it is parsed.

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/SpreadsheetFileImport.h"
#include "ImportExport/XLSXWorkbookReader.h"
#include "ImportExport/XmlByteReader.h"
#include "ImportExport/ZipPackageReader.h"
#include "ImportExport/ZipPackageWriter.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zavovoz;
using Kind = SpreadsheetFileError::Kind;

namespace {

const QString relNS = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

template <class Action> std::optional<Kind> errorOf(Action&& action)
{
    try {
        action();
    } catch (const SpreadsheetFileError& error) {
        return error.kind();
    }
    return std::nullopt;
}

class ImportSizeLimitsTest : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A workbook whose sheets all name the one worksheet part.
    QString workbookNamingOnePart(int sheets, const QString& sheetData)
    {
        QString workbook = QStringLiteral("<workbook xmlns:r=\"%1\"><sheets>").arg(relNS);
        for (int i = 1; i <= sheets; ++i)
            workbook += QStringLiteral("<sheet name=\"S%1\" sheetId=\"%1\" r:id=\"rId1\"/>").arg(i);
        workbook += QStringLiteral("</sheets></workbook>");
        const QString relationships = QStringLiteral("<Relationships><Relationship Id=\"rId1\" Type=\"%1/worksheet\" "
                                                     "Target=\"worksheets/sheet1.xml\"/></Relationships>")
                                          .arg(relNS);
        ZipPackageWriter writer;
        writer.add(QStringLiteral("xl/workbook.xml"), workbook.toUtf8());
        writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"), relationships.toUtf8());
        writer.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            (QStringLiteral("<worksheet><sheetData>") + sheetData + QStringLiteral("</sheetData></worksheet>"))
                .toUtf8());
        const QString path = m_folder.filePath(QStringLiteral("book%1.xlsx").arg(++m_count));
        writer.save(path);
        return path;
    }

    // One sheet whose worksheet part holds `worksheet`, and the shared strings part when given.
    QString oneSheetPackage(const QByteArray& worksheet, const std::optional<QByteArray>& sharedStrings = {})
    {
        ZipPackageWriter writer;
        writer.add(QStringLiteral("xl/workbook.xml"),
            QStringLiteral("<workbook xmlns:r=\"%1\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                           "</sheets></workbook>")
                .arg(relNS)
                .toUtf8());
        writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            QStringLiteral("<Relationships><Relationship Id=\"rId1\" Type=\"%1/worksheet\" "
                           "Target=\"worksheets/sheet1.xml\"/></Relationships>")
                .arg(relNS)
                .toUtf8());
        writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), worksheet);
        if (sharedStrings)
            writer.add(QStringLiteral("xl/sharedStrings.xml"), *sharedStrings);
        const QString path = m_folder.filePath(QStringLiteral("book%1.xlsx").arg(++m_count));
        writer.save(path);
        return path;
    }

    zavovoz::testing::TemporaryFolder m_folder;
    int m_count = 0;
};

TEST_F(ImportSizeLimitsTest, TheLimitsBoundRecordsFieldsAndTheirProduct)
{
    struct Case {
        qint64 records;
        qint64 fields;
        bool exceeds;
    };
    const Case cases[] = {
        { ImportSizeLimits::maximumRecords, 1, false },
        { ImportSizeLimits::maximumRecords + 1, 1, true },
        { 1, ImportSizeLimits::maximumFields, false },
        { 1, ImportSizeLimits::maximumFields + 1, true },
        { 2000, 10'000, false },
        { 2001, 10'000, true },
        { ImportSizeLimits::maximumRecords, ImportSizeLimits::maximumFields, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(test.records).arg(test.fields).toStdString());
        EXPECT_EQ(ImportSizeLimits::exceeds(test.records, test.fields), test.exceeds);
    }
}

TEST_F(ImportSizeLimitsTest, DelimitedTextPastALimitIsRefusedByTheParserItself)
{
    const QString wideHeader = QString(ImportSizeLimits::maximumFields - 1, u',') + u'\n';
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        { "line feeds only", QString(ImportSizeLimits::maximumRecords + 2, u'\n') },
        { "one line of too many fields", QString(ImportSizeLimits::maximumFields, u',') },
        { "too many fields in a quoted last line",
            QStringLiteral("a\n") + QString(ImportSizeLimits::maximumFields, u',') + QStringLiteral("\"x\"") },
        { "a wide header over enough records", wideHeader + QStringLiteral("x\n").repeated(2001) },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Refused while splitting, not after the whole grid of rows was built.
        EXPECT_EQ(errorOf([&] { DelimitedTextParser::parse(test.text, u',', DelimitedTextParser::Limits::import); }),
            Kind::tableTooLarge);
        // The rows without limits are what a clipboard paste reads; the table is still refused.
        const DelimitedRows rows = DelimitedTextParser::parse(test.text, u',');
        EXPECT_EQ(errorOf([&] { DelimitedTextParser::makeTable(rows, QStringLiteral("Big")); }), Kind::tableTooLarge);
    }
    // Right at the limits the text imports.
    const DelimitedRows wide = DelimitedTextParser::parse(
        wideHeader + QStringLiteral("x\n").repeated(2000), u',', DelimitedTextParser::Limits::import);
    EXPECT_EQ(DelimitedTextParser::makeTable(wide, QStringLiteral("Wide")).sheets().at(0).columnCountHint(),
        ImportSizeLimits::maximumFields);
}

TEST_F(ImportSizeLimitsTest, AFileRefusedForItsSizeSaysSo)
{
    const QString csv = writeFile(QStringLiteral("feeds.csv"), QByteArray(ImportSizeLimits::maximumRecords + 2, '\n'));
    const QString stray
        = workbookNamingOnePart(1, QStringLiteral("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"));
    for (const QString& path : { csv, stray }) {
        SCOPED_TRACE(path.toStdString());
        try {
            SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(path));
            ADD_FAILURE() << "imported";
        } catch (const SpreadsheetFileError& error) {
            EXPECT_EQ(error.kind(), Kind::tableTooLarge);
            EXPECT_TRUE(SpreadsheetFileImport::isSizeRefusal(error));
            EXPECT_STREQ(error.what(),
                "The file couldn't be imported because a table in it would have more than 1,000,000 records, "
                "10,000 fields or 20,000,000 cells.");
        }
    }
}

TEST_F(ImportSizeLimitsTest, APartNamedByManySheetsIsTakenOnce)
{
    const QString cells = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
                                         "<c r=\"B1\" t=\"inlineStr\"><is><t>Score</t></is></c></row>"
                                         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ana</t></is></c>"
                                         "<c r=\"B2\"><v>3</v></c></row>");
    const Workbook workbook = XLSXWorkbookReader::read(workbookNamingOnePart(200, cells));
    ASSERT_EQ(workbook.sheets().size(), 1);
    EXPECT_EQ(workbook.sheets().at(0).name(), QStringLiteral("S1"));
    EXPECT_EQ(workbook.sheets().at(0).rawValue(2, 1), QStringLiteral("Ana"));
}

TEST_F(ImportSizeLimitsTest, TheInflatedTotalCountsEveryRead)
{
    ZipPackageWriter writer;
    writer.add(QStringLiteral("part.xml"), QByteArray(600, 'x'));
    const QString path = m_folder.filePath(QStringLiteral("repeated.zip"));
    writer.save(path);
    ZipPackageReader::Limits limits;
    limits.maximumTotalSize = 1000;
    const ZipPackageReader package(path, limits);
    EXPECT_EQ(package.read(QStringLiteral("part.xml")).size(), 600);
    EXPECT_EQ(errorOf([&] { package.read(QStringLiteral("part.xml")); }), Kind::archiveTooLarge);
}

TEST_F(ImportSizeLimitsTest, XMLNestedTooDeepOrWithTooManyAttributesIsRefusedBeforeItIsParsed)
{
    const auto nested = [](qsizetype depth, bool closed) {
        QString xml = QStringLiteral("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
        xml += QStringLiteral("<a>").repeated(depth - 1);
        if (closed)
            xml += QStringLiteral("</a>").repeated(depth - 1);
        return xml + (closed ? QStringLiteral("</worksheet>") : QString());
    };
    const auto attributes = [](qsizetype count) {
        QString element = QStringLiteral("<sheetPr");
        for (qsizetype i = 0; i < count; ++i)
            element += QStringLiteral(" a%1=\"\"").arg(i);
        return QStringLiteral("<worksheet>") + element
            + QStringLiteral("/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
    };
    struct Case {
        const char* what;
        QString worksheet;
        std::optional<Kind> error;
    };
    const Case cases[] = {
        { "100,000 unclosed elements", nested(100'000, false), Kind::xmlTooComplex },
        { "one level past the limit, closed", nested(XmlByteReader::maximumDepth + 1, true), Kind::xmlTooComplex },
        { "at the depth limit", nested(XmlByteReader::maximumDepth, true), std::nullopt },
        { "20,000 attributes on one element", attributes(20'000), Kind::xmlTooComplex },
        { "one attribute past the limit", attributes(XmlByteReader::maximumAttributes + 1), Kind::xmlTooComplex },
        { "at the attribute limit", attributes(XmlByteReader::maximumAttributes), std::nullopt },
    };
    for (const Case& test : cases) {
        // Both roads: the byte reader, and the full parser it hands a document type to.
        for (const QString& prefix : { QString(), QStringLiteral("<!DOCTYPE worksheet>") }) {
            SCOPED_TRACE(std::string(test.what) + (prefix.isEmpty() ? "" : ", full parser"));
            const QString path = oneSheetPackage((prefix + test.worksheet).toUtf8());
            try {
                const Workbook workbook = XLSXWorkbookReader::read(path);
                EXPECT_FALSE(test.error.has_value()) << "read";
                EXPECT_EQ(workbook.sheets().at(0).rawValue(1, 1), QStringLiteral("1"));
            } catch (const SpreadsheetFileError& error) {
                EXPECT_EQ(std::optional(error.kind()), test.error) << error.what();
                EXPECT_TRUE(SpreadsheetFileImport::isSizeRefusal(error));
            }
        }
    }
    EXPECT_STREQ(SpreadsheetFileError(Kind::xmlTooComplex).what(),
        "The file couldn't be opened because a part of it nests elements more than 256 deep or gives one element "
        "more than 64 attributes.");

    // The parts read by the full parser alone are held to the same limits.
    ZipPackageWriter writer;
    writer.add(QStringLiteral("xl/workbook.xml"), ("<workbook>" + QStringLiteral("<a>").repeated(10'000)).toUtf8());
    const QString deepWorkbook = m_folder.filePath(QStringLiteral("deep-workbook.xlsx"));
    writer.save(deepWorkbook);
    EXPECT_EQ(errorOf([&] { XLSXWorkbookReader::read(deepWorkbook); }), Kind::xmlTooComplex);
}

TEST_F(ImportSizeLimitsTest, EntitiesThatHoldMarkupAreRefused)
{
    // Their expansions would nest elements and attributes that no look at the text counts.
    const QString entity = QStringLiteral("<!DOCTYPE worksheet [<!ENTITY e \"<a x='1' y='2'>\">]>"
                                          "<worksheet><sheetData/>&e;</worksheet>");
    ZipPackageWriter writer;
    writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), entity.toUtf8());
    const QString path = m_folder.filePath(QStringLiteral("entity.xlsx"));
    writer.save(path);
    EXPECT_EQ(errorOf([&] { XLSXWorkbookReader::read(path); }), Kind::fileReadCorruptFile);
    // A document type without markup in it still reads.
    EXPECT_EQ(XmlByteReader::shapeOf("<!DOCTYPE w [<!ENTITY e \"text\"><!-- a <b> in a comment -->]><w a='<'/>"),
        XmlByteReader::Shape::ordinary);
}

TEST_F(ImportSizeLimitsTest, ACellPastTheTextLimitIsRefused)
{
    const qsizetype limit = ImportSizeLimits::maximumCellTextLength;
    const QString over(limit + 1, u'x');
    const QString at(limit, u'x');
    const auto csv
        = [&](const QString& text) { return writeFile(QStringLiteral("cells%1.csv").arg(++m_count), text.toUtf8()); };
    const auto inlineCell = [](const QString& text) {
        return QStringLiteral("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t></is></c>"
                              "</row></sheetData></worksheet>")
            .arg(text)
            .toUtf8();
    };
    const QByteArray sharedCell
        = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
    const auto sharedStrings
        = [](const QString& text) { return QStringLiteral("<sst><si><t>%1</t></si></sst>").arg(text).toUtf8(); };
    const QByteArray formula = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><f>" + QByteArray(limit + 1, '1')
        + "</f></c></row></sheetData></worksheet>";
    struct Case {
        const char* what;
        QString path;
        qsizetype readLength; // 0: refused
    };
    const Case cases[] = {
        { "one line of one field", csv(over), 0 },
        { "a quoted field with doubled quotes", csv("a,\"" + QString(2 * (limit + 1), u'"') + "\"\nb,c"), 0 },
        { "a field at the limit", csv("Name,Notes\nAna," + at), limit },
        // Characters of three bytes each: the limit counts characters, not the file's bytes.
        { "a field of wide characters at the limit", csv("Name,Notes\nAna," + QString(limit, u'\u20AC')), limit },
        { "a field of wide characters past the limit", csv("Name,Notes\nAna," + QString(limit + 1, u'\u20AC')), 0 },
        { "an inline string", oneSheetPackage(inlineCell(over)), 0 },
        { "an inline string through the full parser", oneSheetPackage("<!DOCTYPE w>" + inlineCell(over)), 0 },
        { "an inline string at the limit", oneSheetPackage(inlineCell(at)), limit },
        { "a shared string", oneSheetPackage(sharedCell, sharedStrings(over)), 0 },
        { "a shared string through the full parser",
            oneSheetPackage(sharedCell, "<!DOCTYPE sst>" + sharedStrings(over)), 0 },
        { "a formula", oneSheetPackage(formula), 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        try {
            const ImportedSpreadsheet imported
                = SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(test.path));
            EXPECT_GT(test.readLength, 0) << "imported";
            qsizetype longest = 0;
            for (const Cell& cell : imported.workbook.sheets().at(0).cells())
                longest = std::max(longest, cell.rawValue.size());
            EXPECT_EQ(longest, test.readLength);
        } catch (const SpreadsheetFileError& error) {
            EXPECT_EQ(test.readLength, 0) << error.what();
            EXPECT_EQ(error.kind(), Kind::cellTooLong);
            EXPECT_TRUE(SpreadsheetFileImport::isSizeRefusal(error));
        }
    }
    EXPECT_STREQ(SpreadsheetFileError(Kind::cellTooLong).what(),
        "The file couldn't be imported because a cell in it would hold more than 1,000,000 characters.");
    // Rows split without the import limits (a paste) still make no table past them.
    EXPECT_EQ(
        errorOf([&] { DelimitedTextParser::makeTable({ { over } }, QStringLiteral("Long")); }), Kind::cellTooLong);
}

TEST_F(ImportSizeLimitsTest, SharedStringsPastTheirLimitAreRefusedBeforeTheyAreBuilt)
{
    const QByteArray empties = "<sst>" + QByteArray("<si/>").repeated(1001) + "</sst>";
    for (const QByteArray& prefix : { QByteArray(), QByteArray("<!DOCTYPE sst>") }) {
        SCOPED_TRACE(prefix.isEmpty() ? "byte reader" : "full parser");
        const ZipPackageReader package(oneSheetPackage("<worksheet/>", prefix + empties));
        EXPECT_EQ(errorOf([&] { XLSXWorkbookReader::readSharedStrings(package, 1000); }), Kind::tooManySharedStrings);
        EXPECT_EQ(XLSXWorkbookReader::readSharedStrings(package, 1001).size(), 1001);
    }
    EXPECT_EQ(ImportSizeLimits::maximumSharedStrings, ImportSizeLimits::maximumCells);
    EXPECT_STREQ(SpreadsheetFileError(Kind::tooManySharedStrings).what(),
        "The file couldn't be imported because it holds more than 20,000,000 different texts.");
}

} // namespace
