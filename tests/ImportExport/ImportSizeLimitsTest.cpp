// Imports past the size limits: hostile files, made here and small, end in the refusal
// before the importer builds what they describe; a part named by many sheets costs once.

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/SpreadsheetFileImport.h"
#include "ImportExport/XLSXWorkbookReader.h"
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

} // namespace
