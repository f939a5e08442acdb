// Formulas recomputed after an edit: at once up to 256 formula cells, in the background
// above that; a background result that newer inputs overtook is never published, and the
// changes it carried are recomputed; rollups of another table follow; the project file holds
// what was recomputed.
#include "RecalculationFixture.h"

#include "Store/Recalculation/StoreRecalculation.h"
#include "TestSupport/StoreContextAccess.h"

#include <QThreadPool>

namespace zavovoz::testing {
namespace {

const CellAddress value(2, 1); // Numbers.Value, read by every Double
const CellAddress other(2, 3); // Numbers.Other, read by every Triple
const CellAddress summaryTotal(2, 3); // Summary.Total, the sum of Double over its linked record

// Numbers (Value, Double, Other, Triple, Summaries): `formulas` rows of Double "=A2*2" and
// Triple "=C2*3". Summary (Name, Numbers, Total): its one record links Numbers' first record
// and sums its Double.
class StoreRecalculationTest : public RecalculationFixture {
protected:
    void build(qint64 formulas)
    {
        QList<QPair<QString, QString>> cells { { "A1", "Value" }, { "B1", "Double" }, { "C1", "Other" },
            { "D1", "Triple" }, { "E1", "Summaries" }, { "A2", "1" }, { "C2", "1" } };
        for (qint64 row = 2; row < formulas + 2; ++row) {
            cells.append({ QStringLiteral("B%1").arg(row), QStringLiteral("=A2*2") });
            cells.append({ QStringLiteral("D%1").arg(row), QStringLiteral("=C2*3") });
        }
        SpreadsheetSheet numbers = headedTable(QStringLiteral("Numbers"), cells);
        SpreadsheetSheet summary = headedTable(QStringLiteral("Summary"),
            { { "A1", "Name" }, { "B1", "Numbers" }, { "C1", "Total" }, { "A2", "all" },
                { "C2", "=SUM({Numbers}.{Double})" } });
        makeLink(numbers, 5, summary, *summary.fieldID(2));
        makeLink(summary, 2, numbers, *numbers.fieldID(5));
        openProject(Workbook(1, QStringLiteral("Sums"), { numbers, summary }, 0, {},
            { WorkbookRecordLink { *summary.recordID(2), *summary.fieldID(2), { *numbers.recordID(2) } } }));
        numbersID = numbers.id();
        summaryID = summary.id();
        lastRow = formulas + 1;
    }

    StoreRecalculation& recalculation() { return storeAreas(*store).recalculation(); }
    bool jobsFinished()
    {
        return waitUntil([&] { return recalculation().runningRecalculationCount() == 0; }, 20000);
    }
    // Double and Triple of the first and the last formula row, and Summary's total.
    void expectValues(const QString& doubled, const QString& tripled, const QString& sum)
    {
        EXPECT_EQ(shown(numbersID, 2, 2), doubled);
        EXPECT_EQ(shown(numbersID, lastRow, 2), doubled);
        EXPECT_EQ(shown(numbersID, 2, 4), tripled);
        EXPECT_EQ(shown(numbersID, lastRow, 4), tripled);
        EXPECT_EQ(shown(summaryID, summaryTotal.row, summaryTotal.column), sum);
    }

    QUuid numbersID;
    QUuid summaryID;
    qint64 lastRow = 0;
};

class RecalculationRoad : public StoreRecalculationTest, public ::testing::WithParamInterface<qint64> { };

TEST_P(RecalculationRoad, RecomputesAtOnceUpTo256FormulasAndInTheBackgroundAboveAndSavesWhatItComputed)
{
    const qint64 formulas = GetParam();
    const bool synchronous = formulas <= StoreRecalculation::synchronousFormulaLimit;
    build(formulas);
    expectValues("2", "3", "2");

    const FormulaRecalcStats stats = edit(numbersID, value, QStringLiteral("5"));
    EXPECT_EQ(stats.affectedFormulaCount, formulas);
    EXPECT_EQ(stats.evaluatedFormulaCount, synchronous ? formulas : 0);
    EXPECT_EQ(recalculation().formulaRecalcGeneration(numbersID), 1);
    if (synchronous) {
        EXPECT_EQ(recalculation().runningRecalculationCount(), 0);
    } else {
        // The edit returned with the old values; the job is still out.
        EXPECT_EQ(recalculation().runningRecalculationCount(), 1);
        expectValues("2", "3", "2");
        ASSERT_TRUE(jobsFinished());
        EXPECT_EQ(store->statusText(), QStringLiteral("Recalculated %1 formulas").arg(formulas));
    }
    expectValues("10", "3", "10");
    EXPECT_TRUE(store->projectDirtySet().changedCells.contains(CellAddress(lastRow, 2)));

    save();
    EXPECT_EQ(storedComputedValue(numbersID, 2, 2), "10");
    EXPECT_EQ(storedComputedValue(numbersID, lastRow, 2), "10");
    EXPECT_EQ(storedComputedValue(summaryID, summaryTotal.row, summaryTotal.column), "10");
}

INSTANTIATE_TEST_SUITE_P(AffectedFormulas, RecalculationRoad, ::testing::Values(1, 256, 257));

// What replaces the edited table while its background recalculation runs.
enum class Replacement { wholeTableRecalculation, undo, workbookInstall };

class OvertakenJob : public StoreRecalculationTest, public ::testing::WithParamInterface<Replacement> { };

TEST_P(OvertakenJob, IsNeverPublishedOverTheValuesOfTheReplacement)
{
    build(257);
    edit(numbersID, value, QStringLiteral("5"));
    ASSERT_EQ(recalculation().runningRecalculationCount(), 1);

    // Done before the event loop runs again, so the job's result is still to come.
    switch (GetParam()) {
    case Replacement::wholeTableRecalculation: {
        SpreadsheetSheet numbers = table(numbersID);
        numbers.mutableCells().insert(value, Cell::fromRawValue(QStringLiteral("7")));
        recalculation().recalculateSheetFormulas(numbers, QSet<CellAddress> { value });
        Workbook workbook = store->workbook();
        workbook.mutableSheets()[*workbook.indexOfSheet(numbersID)] = numbers;
        storeContext(*store).setWorkbook(workbook);
        storeContext(*store).markFullSaveRequired();
        break;
    }
    case Replacement::undo:
        ASSERT_TRUE(manager.undo());
        break;
    case Replacement::workbookInstall:
        recalculation().workbookReplaced();
        storeContext(*store).setWorkbook(repository->openProject(projectID));
        break;
    }
    ASSERT_TRUE(jobsFinished());

    switch (GetParam()) {
    case Replacement::wholeTableRecalculation:
        expectValues("14", "3", "14");
        save();
        EXPECT_EQ(storedComputedValue(numbersID, lastRow, 2), "14");
        EXPECT_EQ(storedComputedValue(summaryID, summaryTotal.row, summaryTotal.column), "14");
        break;
    case Replacement::undo:
        // The undo's own recalculation, started after the replacement, is what lands.
        expectValues("2", "3", "2");
        EXPECT_EQ(store->statusText(), QStringLiteral("Recalculated 257 formulas"));
        save();
        EXPECT_EQ(storedComputedValue(numbersID, lastRow, 2), "2");
        break;
    case Replacement::workbookInstall:
        expectValues("2", "3", "2"); // as the file holds them
        EXPECT_NE(store->statusText(), QStringLiteral("Recalculated 257 formulas"));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Replacements, OvertakenJob,
    ::testing::Values(Replacement::wholeTableRecalculation, Replacement::undo, Replacement::workbookInstall),
    [](const ::testing::TestParamInfo<Replacement>& info) {
        switch (info.param) {
        case Replacement::wholeTableRecalculation:
            return std::string("wholeTableRecalculation");
        case Replacement::undo:
            return std::string("undo");
        case Replacement::workbookInstall:
            return std::string("workbookInstall");
        }
        return std::string();
    });

TEST_F(StoreRecalculationTest, AnOvertakenJobsChangesAreRecomputedByTheRecalculationThatOvertookIt)
{
    build(257);
    edit(numbersID, value, QStringLiteral("5"));
    // Another column's formulas: the first job is dropped, its change travels with the second.
    const FormulaRecalcStats stats = edit(numbersID, other, QStringLiteral("4"));
    EXPECT_EQ(stats.affectedFormulaCount, 2 * 257);
    EXPECT_EQ(recalculation().formulaRecalcGeneration(numbersID), 2);
    ASSERT_TRUE(jobsFinished());
    expectValues("10", "12", "10");
    EXPECT_EQ(store->statusText(), QStringLiteral("Recalculated 514 formulas"));

    save();
    EXPECT_EQ(storedComputedValue(numbersID, lastRow, 2), "10");
    EXPECT_EQ(storedComputedValue(numbersID, lastRow, 4), "12");
}

TEST_F(StoreRecalculationTest, AnEditThatReachesNoFormulaLeavesARunningJobToPublish)
{
    build(257);
    edit(numbersID, value, QStringLiteral("5"));
    const FormulaRecalcStats stats = edit(numbersID, CellAddress(3, 1), QStringLiteral("note"));
    EXPECT_EQ(stats.affectedFormulaCount, 0);
    EXPECT_EQ(recalculation().formulaRecalcGeneration(numbersID), 1);
    ASSERT_TRUE(jobsFinished());
    expectValues("10", "3", "10");
}

TEST_F(StoreRecalculationTest, AJobWhoseStoreIsGoneWritesNothing)
{
    build(257);
    edit(numbersID, value, QStringLiteral("5"));
    store.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(); // the result's hand-over finds no store
    const Workbook stored = repository->openProject(projectID);
    EXPECT_EQ(stored.sheets().at(0).displayValue(lastRow, 2), "2");
}

} // namespace
} // namespace zavovoz::testing
