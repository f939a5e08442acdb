// What the grid of a library project paints right after an edit returns: a typed formula's
// value and the values of the formulas the edit recalculated, on every road that writes
// cells, and a background recalculation's values as it publishes; read from the grid's paint.
#include "GridKeysFixture.h"

#include "Grid/CellEditorField.h"
#include "Grid/GridRenderSnapshot.h"
#include "Model/Workbook.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "TestSupport/PaintedTexts.h"

#include <QTest>

namespace zavovoz::testing {
namespace {

class GridShownValuesTest : public GridKeysFixture {
protected:
    // The texts the grid paints inside a cell (display row and column).
    QString painted(qint64 displayRow, qint64 displayColumn)
    {
        const GridRenderSnapshot& snapshot = grid().renderSnapshot();
        const double width = snapshot.columnWidths.at(displayColumn - 1);
        const double height = grid().layout().rowHeight;
        const QPointF centre = grid().viewportPoint(cellCentre(displayRow, displayColumn));
        const QRectF cell(centre.x() - width / 2, centre.y() - height / 2, width, height);
        QStringList texts;
        for (const PaintedText& text : PaintedTexts::of(*grid().viewport())) {
            if (cell.contains(text.position))
                texts.append(text.text);
        }
        return texts.join(u' ');
    }
    // Types `text` into the cell as a person does: the first key opens the editor, Return commits.
    void type(const CellAddress& cell, const QString& text)
    {
        select(cell);
        QTest::keyClicks(&grid(), text.left(1));
        settle();
        ASSERT_NE(grid().editors().editor(), nullptr);
        QTest::keyClicks(grid().editors().editor(), text.mid(1));
        QTest::keyClick(grid().editors().editor(), Qt::Key_Return);
    }
    // Every road of a one-cell edit, each read the moment it returns. Display row n shows
    // table row n + 1; Notes of row 4 reads Amount of row 3, Notes of row 5 the Stage of row 3.
    void checkShownValuesOfEveryRoad(qint64 records)
    {
        show(records);
        store->editing().setCellValue(QStringLiteral("=B3*2"), ViewCell(4, notes));
        store->editing().setCellValue(QStringLiteral("=E3"), ViewCell(5, notes));
        EXPECT_EQ(painted(3, notes), QStringLiteral("6"));
        EXPECT_EQ(painted(4, notes), QStringLiteral("In progress"));

        type(CellAddress(2, notes), QStringLiteral("=2+3"));
        EXPECT_EQ(painted(1, notes), QStringLiteral("5"));

        type(CellAddress(3, amount), QStringLiteral("10"));
        EXPECT_EQ(painted(2, amount), QStringLiteral("10"));
        EXPECT_EQ(painted(3, notes), QStringLiteral("20"));

        QTest::keyClick(&grid(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(painted(2, amount), QStringLiteral("3"));
        EXPECT_EQ(painted(3, notes), QStringLiteral("6"));
        QTest::keyClick(&grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(painted(3, notes), QStringLiteral("20"));

        clipboard->copyElsewhere(QStringLiteral("7"));
        select(CellAddress(3, amount));
        QTest::keyClick(&grid(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(painted(3, notes), QStringLiteral("14"));

        QTest::keyClick(&grid(), Qt::Key_Delete);
        EXPECT_EQ(painted(3, notes), QStringLiteral("0"));

        // Row 2's amount (1.5) filled down over row 3.
        select(CellAddress(2, amount));
        settle();
        QTest::mousePress(surface(), Qt::LeftButton, {}, viewportPoint(fillHandle(1, amount)));
        QTest::mouseMove(surface(), viewportPoint(cellCentre(2, amount)));
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, viewportPoint(cellCentre(2, amount)));
        EXPECT_EQ(painted(3, notes), QStringLiteral("3"));

        store->editing().setCellValue(QStringLiteral("Done"), ViewCell(3, stage));
        EXPECT_EQ(painted(4, notes), QStringLiteral("Done"));
    }
};

TEST_F(GridShownValuesTest, FormulaValuesAreShownWhenTheEditReturnsInASmallTable) { checkShownValuesOfEveryRoad(4); }

TEST_F(GridShownValuesTest, FormulaValuesAreShownWhenTheEditReturnsInAPagedTable) { checkShownValuesOfEveryRoad(1000); }

TEST_F(GridShownValuesTest, ABackgroundRecalculationsValuesAreShownAsItPublishes)
{
    // More formulas read Amount of row 2 than are recomputed while the edit waits.
    const qint64 readers = StoreRecalculation::synchronousFormulaLimit + 44;
    SpreadsheetSheet table = makeTable(QStringLiteral("Items"), 1000);
    for (qint64 row = 2; row < 2 + readers; ++row)
        table.mutableCells().insert(CellAddress(row, notes), Cell::fromRawValue(QStringLiteral("=B2*2")));
    openProject(repository->createProject(Workbook(1, QStringLiteral("Grid project"), { table }, 0, {}, {})));
    showGrid();
    grid().setConfirmationPresenter(presenter);
    grid().setFocus();
    ASSERT_EQ(painted(1, notes), QStringLiteral("3"));

    QString shownAtPublish;
    QObject::connect(store.get(), &SpreadsheetStore::statusTextChanged, store.get(), [&] {
        if (store->statusText().startsWith(QLatin1String("Recalculated ")))
            shownAtPublish = painted(1, notes) + u'|' + painted(12, notes);
    });
    type(CellAddress(2, amount), QStringLiteral("10"));
    ASSERT_TRUE(waitFor([&] { return !shownAtPublish.isEmpty(); }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Recalculated %1 formulas").arg(readers));
    EXPECT_EQ(shownAtPublish, QStringLiteral("20|20"));
}

TEST_F(GridShownValuesTest, ATypedFormulaShowsItsValueAtTheReturnInATableOfManyFormulas)
{
    // More formulas than are recomputed while an edit waits read Notes of row 2; none reads Name.
    const qint64 readers = StoreRecalculation::synchronousFormulaLimit + 44;
    const struct Case {
        const char* what;
        CellAddress typed; // table row, column
        qint64 shownRow;
        QString readerAfter; // what a formula reading Notes of row 2 shows once all is recomputed
    } cases[] = {
        { "a cell that every formula reads", CellAddress(2, notes), 1, QStringLiteral("5") },
        { "a cell that no formula reads", CellAddress(4, name), 3, QStringLiteral("n") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpreadsheetSheet table = makeTable(QStringLiteral("Items"), 1000);
        table.mutableCells().insert(CellAddress(2, notes), Cell::fromRawValue(QStringLiteral("n")));
        for (qint64 row = 3; row < 3 + readers; ++row)
            table.mutableCells().insert(CellAddress(row, notes), Cell::fromRawValue(QStringLiteral("=F2")));
        openProject(repository->createProject(Workbook(1, QStringLiteral("Grid project"), { table }, 0, {}, {})));
        showGrid();
        grid().setConfirmationPresenter(presenter);
        grid().setFocus();

        type(c.typed, QStringLiteral("=2+3"));
        EXPECT_EQ(painted(c.shownRow, c.typed.column), QStringLiteral("5"));
        // The formulas reading it follow when the background recalculation publishes.
        ASSERT_TRUE(waitFor([&] { return storeAreas(*store).recalculation().runningRecalculationCount() == 0; }));
        settle();
        EXPECT_EQ(painted(12, notes), c.readerAfter);
    }
}

} // namespace
} // namespace zavovoz::testing
