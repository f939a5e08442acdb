// Cells copied or cut from the grid and pasted back keep their texts exactly, whichever road
// the clipboard takes: as the program wrote it (its HTML table and its plain text), as the plain
// text alone (a text editor gives back only that), for one cell, a column, a row and a block,
// with quotes at the start, inside and at the end, tabs, line breaks, commas and semicolons;
// and another program's plain text pastes as its lines read. Checked in the store and in the
// project file.
#include "GridKeysFixture.h"

#include "Model/Workbook.h"
#include "Store/Editing/CellEditing.h"

namespace zavovoz::testing {
namespace {

// Texts a cell can hold that a clipboard text could misread.
const QStringList heldTexts {
    QStringLiteral("5\" screen"),
    QStringLiteral("\"boxed\""),
    QStringLiteral("say \"hi\" now"),
    QStringLiteral("12\""),
    QStringLiteral("\""),
    QStringLiteral("a\tb"),
    QStringLiteral("top\nbottom"),
    QStringLiteral("cr\rhere"),
    QStringLiteral("Berlin, Germany"),
    QStringLiteral("x;y"),
    QStringLiteral(""),
    QStringLiteral("\"quoted, with a comma\""),
    QStringLiteral("plain"),
    QStringLiteral(""),
};

constexpr qint64 roundTripRecords = 40;
constexpr qint64 sourceRow = 2;
constexpr qint64 targetRow = 20;

class GridClipboardRoundTripTest : public GridKeysFixture {
protected:
    // A project of one table whose fields are all text, shown in the grid.
    void showTextTable()
    {
        SpreadsheetSheet table = makeTable(QStringLiteral("Block"), roundTripRecords);
        table.setColumnTypes({});
        table.setFieldOptions({});
        projectID = repository->createProject(Workbook(1, QStringLiteral("Round trip"), { table }, 0, {}, {}));
        openProject(projectID);
        showGrid();
        grid().setFocus();
    }

    // Writes the rows at the top-left cell.
    void writeCells(qint64 top, qint64 left, const QList<QStringList>& rows)
    {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                store->editing().setCellValue(rows[r][c], ViewCell(top + r, left + c));
        }
    }
    QList<QStringList> storedCells(qint64 top, qint64 left, qsizetype height, qsizetype width) const
    {
        QList<QStringList> rows;
        for (qsizetype r = 0; r < height; ++r) {
            QStringList row;
            for (qsizetype c = 0; c < width; ++c)
                row.append(storedText(top + r, left + c));
            rows.append(row);
        }
        return rows;
    }
    static QList<QStringList> filled(qsizetype height, qsizetype width, const QString& text)
    {
        return QList<QStringList>(height, QStringList(width, text));
    }

    QUuid projectID;
};

// The held texts laid out as a shape.
QList<QStringList> shaped(qsizetype width, qsizetype count = heldTexts.size())
{
    QList<QStringList> rows;
    for (qsizetype i = 0; i < count; i += width)
        rows.append(heldTexts.mid(i, width));
    return rows;
}

TEST_F(GridClipboardRoundTripTest, CopiedAndCutCellsPasteBackExactlyOnEveryRoad)
{
    showTextTable();
    enum class Road { asWritten, plainTextAlone };
    struct Case {
        std::string what;
        QList<QStringList> cells;
        Road road;
        bool cut;
    };
    QList<Case> cases;
    for (const Road road : { Road::asWritten, Road::plainTextAlone }) {
        const std::string by = road == Road::asWritten ? " as written" : " as plain text alone";
        for (const QString& text : heldTexts)
            cases.append({ "one cell " + text.toStdString() + by, { { text } }, road, false });
        cases.append({ "a column" + by, shaped(1), road, false });
        cases.append({ "a column cut" + by, shaped(1), road, true });
        cases.append({ "a row" + by, { heldTexts.mid(0, 6) }, road, false });
        cases.append({ "a row with the rest" + by, { heldTexts.mid(6, 6) }, road, false });
        cases.append({ "a block" + by, shaped(2), road, false });
        cases.append({ "a block cut" + by, shaped(2), road, true });
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype height = c.cells.size();
        const qsizetype width = c.cells.first().size();
        // Other texts where the cells land and around them, so that an empty cell must be
        // pasted to show and a field split off would show too.
        writeCells(
            targetRow, 1, filled(height + 1, std::min<qsizetype>(width + 1, fieldCount), QStringLiteral("before")));
        writeCells(sourceRow, 1, c.cells);
        select(CellAddress(sourceRow, 1), CellAddress(sourceRow + height - 1, width));
        key(c.cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(clipboard->text);
        if (c.road == Road::plainTextAlone)
            clipboard->copyElsewhere(*clipboard->text);
        if (c.cut) {
            EXPECT_TRUE(waitFor([&] { return storedCells(sourceRow, 1, height, width) == filled(height, width, {}); }));
        }
        select(CellAddress(targetRow, 1));
        key(Qt::Key_V, Qt::ControlModifier);
        waitFor([&] { return storedCells(targetRow, 1, height, width) == c.cells; });
        EXPECT_EQ(storedCells(targetRow, 1, height, width), c.cells) << "clipboard: " << clipboard->text->toStdString();
        // Nothing spilled past the copied block.
        EXPECT_EQ(storedText(targetRow + height, 1), QStringLiteral("before"));
        if (width < fieldCount) {
            EXPECT_EQ(storedText(targetRow, width + 1), QStringLiteral("before"));
        }
    }

    // The last paste, a cut block, is what the file holds.
    const Case& last = cases.last();
    savedProjectFile(projectID);
    const SpreadsheetSheet saved = repository->openProject(projectID).activeSheet();
    for (qsizetype r = 0; r < last.cells.size(); ++r) {
        for (qsizetype c = 0; c < last.cells[r].size(); ++c)
            EXPECT_EQ(saved.rawValue(targetRow + r, c + 1), last.cells[r][c]) << r << ", " << c;
    }
}

TEST_F(GridClipboardRoundTripTest, AnotherProgramsPlainTextPastesAsItsLinesRead)
{
    showTextTable();
    const struct Case {
        const char* what;
        QString text;
        QList<QStringList> cells;
    } cases[] = {
        { "lines whose quotes are inch marks and words", "5\" screen\n12\"\nsay \"hi\" now",
            { { "5\" screen" }, { "12\"" }, { "say \"hi\" now" } } },
        { "a whole quoted line is unquoted", "\"boxed\"\nnext", { { "boxed" }, { "next" } } },
        { "a comma splits a line", "Hello, world", { { "Hello", " world" } } },
        { "quotes keep a comma and a line break in a field", "\"Smith, John\",42\n\"two\nlines\",x",
            { { "Smith, John", "42" }, { "two\nlines", "x" } } },
        { "semicolons", "a;b\r\nc;d", { { "a", "b" }, { "c", "d" } } },
        { "a quote left open stays", "\"open, and on", { { "\"open", " and on" } } },
        { "a spreadsheet's tab-separated text", "a\t\"b\tc\"\nd\t5\" screen",
            { { "a", "b\tc" }, { "d", "5\" screen" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype height = c.cells.size();
        const qsizetype width = c.cells.first().size();
        writeCells(targetRow, 1, filled(height, 2, QStringLiteral("before")));
        clipboard->copyElsewhere(c.text);
        select(CellAddress(targetRow, 1));
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return storedCells(targetRow, 1, height, width) == c.cells; }));
        if (width == 1) {
            EXPECT_EQ(storedText(targetRow, 2), QStringLiteral("before"));
        }
    }
}

} // namespace
} // namespace zavovoz::testing
