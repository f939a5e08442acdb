// Reading files into workbooks for new projects: formulas of delimited text come computed.

#include "ImportExport/SpreadsheetFileImport.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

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

} // namespace
