// Reading files into workbooks for new projects: formulas of delimited text come computed, and
// the read reports how far it is.

#include "ImportExport/SpreadsheetFileImport.h"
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

} // namespace
