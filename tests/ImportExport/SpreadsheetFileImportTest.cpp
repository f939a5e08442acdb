// Reading files into workbooks for new projects: formulas of delimited text come computed, and
// the read reports how far it is.

#include "ImportExport/SpreadsheetFileImport.h"
#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/SpreadsheetFileKind.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zavovoz;

namespace {

TEST(SpreadsheetFileImport, DelimitedTextFilesHaveTheirFormulasComputed)
{
    const zavovoz::testing::TemporaryFolder folder;
    const QList<QPair<QString, QByteArray>> files = {
        { QStringLiteral("Budget.csv"), "Item,Amount,Double\nRent,1200,=B2*2\nFood,300,=B3+C2\n" },
        { QStringLiteral("Budget.tsv"), "Item\tAmount\tDouble\nRent\t1200\t=B2*2\nFood\t300\t=B3+C2\n" },
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const ImportedSpreadsheet imported = SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(path));
        EXPECT_FALSE(imported.notice);
        const SpreadsheetSheet& table = imported.workbook.sheets().at(0);
        EXPECT_EQ(table.rawValue(2, 3), QStringLiteral("=B2*2"));
        EXPECT_EQ(table.displayValue(2, 3), QStringLiteral("2400"));
        EXPECT_EQ(table.displayValue(3, 3), QStringLiteral("2700"));
    }
}

TEST(SpreadsheetFileImport, ADelimitedReadReportsRisingRecordsAndSharesUpToTheWholeAndCanBeStopped)
{
    const zavovoz::testing::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("Orders.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Order,Note\n");
    // Quoted line breaks make more lines than records; the records are what is counted.
    for (int i = 1; i <= 10000; ++i)
        file.write(QStringLiteral("A-%1,\"two\nlines\"\n").arg(i).toUtf8());
    file.close();
    const QUrl url = QUrl::fromLocalFile(path);

    QList<QPair<qint64, double>> reports;
    const ImportedSpreadsheet imported
        = SpreadsheetFileImport::importSpreadsheetFile(url, [&](qint64 records, double share) {
              reports.append({ records, share });
          });
    EXPECT_EQ(imported.workbook.sheets().at(0).rawValue(10001, 1), QStringLiteral("A-10000"));
    ASSERT_GE(reports.size(), 3) << "reports come while the file is read, not only at its end";
    for (qsizetype i = 1; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(reports.at(i).first, reports.at(i - 1).first);
        EXPECT_GE(reports.at(i).second, reports.at(i - 1).second);
        EXPECT_LE(reports.at(i).first, 10000);
    }
    EXPECT_GT(reports.at(1).second, 0.0);
    EXPECT_LT(reports.at(1).second, 1.0);
    EXPECT_EQ(reports.constLast(), (QPair<qint64, double>(10000, 1.0)));

    // A listener that throws stops the read, and its exception comes out as it was thrown.
    int calls = 0;
    EXPECT_THROW(SpreadsheetFileImport::importSpreadsheetFile(url,
                     [&](qint64, double) {
                         if (++calls == 2)
                             throw std::range_error("stop");
                     }),
        std::range_error);
    EXPECT_EQ(calls, 2);
}

TEST(SpreadsheetFileImport, AFileReadInPiecesMakesTheTableItsWholeTextMakes)
{
    // Megabytes of text, read a few at a time: the rows that straddle the pieces (a quoted line
    // break, "\r\n" endings, characters of several bytes, a byte order mark, a last empty field)
    // come out as the whole text's parse makes them.
    QByteArray bytes = "\xEF\xBB\xBFName;Notes;Price\r\n";
    // Fields around the room a short ASCII text has in a cell, quoted or not.
    bytes += QByteArray(31, 'a') + ";\"" + QByteArray(29, 'b') + "\"\"\";1\r\n";
    bytes += QByteArray(32, 'c') + ";\"\";2\r\n";
    qint64 rows = 3;
    for (int i = 0; bytes.size() < (qsizetype(4) << 20) - 64; ++i, ++rows)
        bytes += QStringLiteral("R%1;\"line one\r\nl\u00EFne \u20AC\";%2.5\r\n").arg(i).arg(i % 997).toUtf8();
    // The last line break before the fourth mebibyte is inside quotes.
    bytes += "Long;\"";
    bytes += QByteArray((qsizetype(4) << 20) - 16 - bytes.size(), 'x');
    bytes += "\r\n\xE2\x82\xAC";
    bytes += QByteArray(64, 'y');
    bytes += "\";7\r\nLast;;";
    const zavovoz::testing::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("Pieces.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const SpreadsheetSheet read
        = SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(path)).workbook.sheets().at(0);
    const SpreadsheetSheet whole = DelimitedTextParser::makeTable(
        DelimitedTextParser::parse(QString::fromUtf8(bytes.mid(3))), QStringLiteral("Pieces"))
                                       .sheets()
                                       .at(0);
    ASSERT_EQ(read.cells().size(), whole.cells().size());
    EXPECT_TRUE(read.cells() == whole.cells());
    EXPECT_EQ(read.rowCountHint(), whole.rowCountHint());
    EXPECT_EQ(read.columnCountHint(), whole.columnCountHint());
    EXPECT_EQ(read.columnType(3), SheetColumnType::number);
    EXPECT_EQ(read.rawValue(4, 2), QStringLiteral("line one\nl\u00EFne \u20AC"));
    EXPECT_TRUE(read.rawValue(rows + 1, 2).endsWith(QStringLiteral("x\n\u20AC") + QString(64, u'y')));
    EXPECT_EQ(read.rawValue(rows + 1, 3), QStringLiteral("7"));
    EXPECT_EQ(read.rawValue(rows + 2, 1), QStringLiteral("Last"));
    EXPECT_EQ(read.rawValue(2, 2), QString(29, u'b') + u'"');
    EXPECT_TRUE(read.cells().cell(CellAddress(2, 1))->rawValue.isInPlace());
    EXPECT_TRUE(read.cells().cell(CellAddress(2, 2))->rawValue.isInPlace());
    EXPECT_FALSE(read.cells().cell(CellAddress(3, 1))->rawValue.isInPlace());
}

TEST(SpreadsheetFileImport, AFileThatIsNotUTF8IsRefusedAsCorrupt)
{
    const zavovoz::testing::TemporaryFolder folder;
    const QList<QPair<const char*, QByteArray>> files = {
        { "a byte no character starts with", "Name,Notes\nAna,caf\xFF\n" },
        { "a surrogate's code", "Name,Notes\nAna,\xED\xA0\x80\n" },
        { "a character cut at the end of the file", "Name,Notes\nAna,caf\xC3" },
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const QString path = folder.filePath(QStringLiteral("Broken.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        try {
            SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(path));
            ADD_FAILURE() << "imported";
        } catch (const SpreadsheetFileError& error) {
            EXPECT_EQ(error.kind(), SpreadsheetFileError::Kind::fileReadCorruptFile);
        }
    }
}

TEST(SpreadsheetFileImport, AFileIsOfTheKindItsExtensionNamesInAnyCase)
{
    const QList<QPair<QString, SpreadsheetFileKind>> cases = {
        { QStringLiteral("report.CSV"), SpreadsheetFileKind::delimitedText },
        { QStringLiteral("report.csv"), SpreadsheetFileKind::delimitedText },
        { QStringLiteral("people.tsv"), SpreadsheetFileKind::delimitedText },
        { QStringLiteral("book.xlsx"), SpreadsheetFileKind::excelWorkbook },
        { QStringLiteral("book.XLSM"), SpreadsheetFileKind::excelWorkbook },
        { QStringLiteral("Plan.brisoljson"), SpreadsheetFileKind::projectDocument },
        { QStringLiteral("notes.txt"), SpreadsheetFileKind::unsupported },
        { QStringLiteral("README"), SpreadsheetFileKind::unsupported },
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(spreadsheetFileKind(QUrl::fromLocalFile(QStringLiteral("/tmp/") + name)), kind);
    }
}

TEST(SpreadsheetFileImport, AProjectDocumentOrAnUnsupportedFileIsRefusedAsAnUnsupportedScheme)
{
    const zavovoz::testing::TemporaryFolder folder;
    for (const QString& name : { QStringLiteral("Plan.brisoljson"), QStringLiteral("notes.txt") }) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Notes\nAna,one\n");
        file.close();
        try {
            SpreadsheetFileImport::importSpreadsheetFile(QUrl::fromLocalFile(path));
            ADD_FAILURE() << "imported";
        } catch (const SpreadsheetFileError& error) {
            EXPECT_EQ(error.kind(), SpreadsheetFileError::Kind::fileReadUnsupportedScheme);
        }
    }
}

} // namespace
