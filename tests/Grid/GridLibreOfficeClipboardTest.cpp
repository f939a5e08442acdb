// A block copied from the grid goes into a spreadsheet program and back: LibreOffice Calc,
// run headless as a child process, reads the grid's HTML form of a copy and writes it as
// CSV; and a table Calc writes as HTML pastes into the grid with every value in place.
// Skipped where LibreOffice is not installed.
#include "GridKeysFixture.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/TabSeparatedText.h"
#include "Model/Workbook.h"
#include "Store/Editing/CellEditing.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace zavovoz::testing {
namespace {

class GridLibreOfficeClipboardTest : public GridKeysFixture {
protected:
    void SetUp() override
    {
        GridKeysFixture::SetUp();
        for (const char* name : { "soffice", "libreoffice" }) {
            office = QStandardPaths::findExecutable(QLatin1StringView(name));
            if (!office.isEmpty())
                break;
        }
    }

    // A project of one table whose fields are all text, shown in the grid.
    void showTextTable()
    {
        SpreadsheetSheet table = makeTable(QStringLiteral("Block"), 6);
        table.setColumnTypes({});
        table.setFieldOptions({});
        openProject(repository->createProject(Workbook(1, QStringLiteral("Round trip"), { table }, 0, {}, {})));
        showGrid();
        grid().setFocus();
    }

    // Runs the office program on one file; whether it wrote `output`.
    bool convert(const QString& input, const QString& filter, const QString& target, const QString& output)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(office,
            { "-env:UserInstallation=" + QUrl::fromLocalFile(folder.filePath("office-profile")).toString(),
                "--headless", "--norestore", "--infilter=" + filter, "--convert-to", target, "--outdir",
                folder.filePath("out"), input });
        if (!process.waitForFinished(240000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && QFile::exists(output);
    }

    static QString readUtf8(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    static bool writeUtf8(const QString& path, const QString& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }

    QString office;
};

// Values a user could hold, with what a spreadsheet shows for them: a tab becomes a space.
const QList<QStringList> heldValues { { "42", "-3.25", "a\tb" }, { "line one\nline two", "say \"hi\", ok", "" },
    { QString::fromUtf8("Gr\u00fc\u00dfe \u4e2d\u6587 \U0001F600"), "<tag> & amp", "x" } };
const QList<QStringList> shownValues { { "42", "-3.25", "a b" }, { "line one\nline two", "say \"hi\", ok", "" },
    { QString::fromUtf8("Gr\u00fc\u00dfe \u4e2d\u6587 \U0001F600"), "<tag> & amp", "x" } };

TEST_F(GridLibreOfficeClipboardTest, ACopiedBlockOpensInCalcWithEveryValueInPlace)
{
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    showTextTable();
    for (qsizetype r = 0; r < heldValues.size(); ++r) {
        for (qsizetype c = 0; c < heldValues[r].size(); ++c)
            store->editing().setCellValue(heldValues[r][c], ViewCell(2 + r, 2 + c));
    }
    select(CellAddress(2, 2), CellAddress(4, 4));
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(clipboard->markup);
    // The plain form holds the same block, exactly, for programs that read only that.
    ASSERT_TRUE(clipboard->text);
    EXPECT_EQ(TabSeparatedText::rows(*clipboard->text), heldValues);

    QDir().mkpath(folder.filePath("out"));
    ASSERT_TRUE(writeUtf8(folder.filePath("copied.html"), *clipboard->markup));
    ASSERT_TRUE(convert(folder.filePath("copied.html"), QStringLiteral("HTML (StarCalc)"),
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), folder.filePath("out/copied.csv")));
    QString csv = readUtf8(folder.filePath("out/copied.csv"));
    if (csv.endsWith(u'\n'))
        csv.chop(1);
    EXPECT_EQ(DelimitedTextParser::parse(csv, u','), shownValues);
}

TEST_F(GridLibreOfficeClipboardTest, ATableCalcWritesPastesIntoTheGridWithEveryValueInPlace)
{
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    showTextTable();
    QDir().mkpath(folder.filePath("out"));
    ASSERT_TRUE(writeUtf8(folder.filePath("calc.csv"),
        QString::fromUtf8("\"say \"\"hi\"\", ok\",\"line one\nline two\",1.5\n,,\n"
                          "Gr\u00fc\u00dfe \U0001F600,<b> & x,-7\n")));
    ASSERT_TRUE(convert(folder.filePath("calc.csv"), QStringLiteral("CSV:44,34,76,1"),
        QStringLiteral("html:HTML (StarCalc)"), folder.filePath("out/calc.html")));
    clipboard->copyElsewhere(QStringLiteral("not the table"), readUtf8(folder.filePath("out/calc.html")));

    select(CellAddress(3, 2));
    key(Qt::Key_V, Qt::ControlModifier);
    const QList<QStringList> expected { { "say \"hi\", ok", "line one\nline two", "1.5" }, { "", "", "" },
        { QString::fromUtf8("Gr\u00fc\u00dfe \U0001F600"), "<b> & x", "-7" } };
    // A block this size is written by the table edit engine, then shown.
    EXPECT_TRUE(waitFor([&] { return storedText(5, 4) == QStringLiteral("-7"); }));
    for (qsizetype r = 0; r < expected.size(); ++r) {
        for (qsizetype c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(storedText(3 + r, 2 + c), expected[r][c]) << r << "," << c;
    }
    EXPECT_EQ(storedText(6, 2), cellText(4, amount));
}

} // namespace
} // namespace zavovoz::testing
