// A large table in memory answers its number, date and text filters from its column indexes:
// the records, their order and their count are exactly those the filters give when asked of
// every cell, before and after edits, through windows read from a real project file.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Window/SheetRecordOrder.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Editing/CellEditing.h"

#include <QFutureWatcher>

namespace zavovoz::testing {
namespace {

constexpr qint64 mixedRecords = SheetSortIndexes::largeTableRecords + 300;

// Texts in many shapes: mixed case, letters that fold (é, ß, the Kelvin sign), a zero
// character, padding; numbers beside texts and blanks; dates in several forms beside texts.
// A fourth column of numbers holds NaN of either sign. Every 37th record holds nothing.
SpreadsheetSheet mixedTable()
{
    const QStringList words { QStringLiteral("Item %1"), QStringLiteral("ITEM %1 of 77"), QStringLiteral("blüe %1"),
        QStringLiteral("  Émile %1 "), QStringLiteral("stra\u00DFe %1"), QStringLiteral("\u212A%1 of"),
        QStringLiteral("nul%1") + QChar(0) + QStringLiteral("x"), QStringLiteral(""), QStringLiteral("77 OF %1") };
    const QStringList numbers { QStringLiteral("%1"), QStringLiteral("-%1.5"), QStringLiteral("%1e1"),
        QStringLiteral("abc%1"), QStringLiteral(""), QStringLiteral(" %1 "), QStringLiteral("+%1") };
    const QStringList dates { QStringLiteral("2024-05-%1"), QStringLiteral("5/%1/2024"),
        QStringLiteral("2024-05-01T18:30:00Z"), QStringLiteral("never %1"), QStringLiteral("") };
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Amount")));
    cells.insert(CellAddress(1, 3), Cell::fromRawValue(QStringLiteral("Due")));
    cells.insert(CellAddress(1, 4), Cell::fromRawValue(QStringLiteral("Ratio")));
    for (qint64 record = 0; record < mixedRecords; ++record) {
        if (record % 37 == 5)
            continue;
        const qint64 row = record + 2;
        const qint64 n = (record * 7919) % 5000;
        const auto put = [&](qint64 column, const QString& shape) {
            const QString text = shape.contains(QStringLiteral("%1")) ? shape.arg(n) : shape;
            if (!text.isEmpty())
                cells.insert(CellAddress(row, column), Cell::fromRawValue(text));
        };
        put(1, words[record % words.size()]);
        put(2, numbers[record % numbers.size()]);
        const QString day = QStringLiteral("%1").arg(n % 28 + 1, 2, 10, QChar(u'0'));
        put(3, QString(dates[record % dates.size()]).replace(QStringLiteral("%1"), day));
        put(4, record % 11 == 0 ? QStringLiteral("-nan") : record % 13 == 0 ? QStringLiteral("nan") : numbers[0]);
    }
    return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("Mixed"), cells, mixedRecords + 1, 4, {},
        { { 1, SheetColumnType::text }, { 2, SheetColumnType::number }, { 3, SheetColumnType::date },
            { 4, SheetColumnType::number } },
        {}, {}, {}, true, {}, std::nullopt);
}

ViewFilterRule mixedRule(qint64 column, ViewFilterOperation operation, const QString& value)
{
    return ViewFilterRule(QUuid::createUuid(), column, operation, value);
}

struct MixedViewCase {
    QList<ViewFilterRule> filters;
    QList<ViewSortRule> sorts;
};

QList<MixedViewCase> mixedViewCases()
{
    using Op = ViewFilterOperation;
    const ViewSortRule byAmount { QUuid::createUuid(), 2, ViewSortDirection::descending };
    const ViewSortRule byName { QUuid::createUuid(), 1, ViewSortDirection::ascending };
    QList<MixedViewCase> cases;
    for (const Op operation : { Op::contains, Op::notContains, Op::equals, Op::notEquals })
        for (const QString& value :
            { QStringLiteral("item 1"), QStringLiteral("OF 77"), QStringLiteral("77 of"), QStringLiteral("k1"),
                QStringLiteral("blue"), QStringLiteral("emile"), QStringLiteral("ß"), QStringLiteral("x") })
            cases.append({ { mixedRule(1, operation, value) }, {} });
    for (const Op operation : { Op::greaterThan, Op::greaterThanOrEqual, Op::lessThan, Op::lessThanOrEqual, Op::equals,
             Op::notEquals, Op::contains })
        for (const QString& value :
            { QStringLiteral("2500"), QStringLiteral("-4000.5"), QStringLiteral("25e1"), QStringLiteral("abc3") })
            cases.append({ { mixedRule(2, operation, value) }, {} });
    for (const Op operation :
        { Op::greaterThan, Op::greaterThanOrEqual, Op::lessThan, Op::lessThanOrEqual, Op::equals, Op::notEquals })
        for (const QString& value : { QStringLiteral("2024-05-10"), QStringLiteral("5/1/2024"),
                 QStringLiteral("2024-05-01T18:30:00Z"), QStringLiteral("never 3") })
            cases.append({ { mixedRule(3, operation, value) }, {} });
    // NaN keys before every number with its sign and after them without, but compares after
    // every number.
    for (const Op operation : { Op::greaterThan, Op::lessThanOrEqual })
        cases.append({ { mixedRule(4, operation, QStringLiteral("2500")) }, {} });
    const ViewFilterRule above = mixedRule(2, Op::greaterThan, QStringLiteral("1000"));
    const ViewFilterRule named = mixedRule(1, Op::contains, QStringLiteral("of"));
    cases.append({ { above }, { byName } });
    cases.append({ { named }, { byAmount } });
    cases.append({ { above, named }, {} });
    cases.append({ { named, mixedRule(3, Op::lessThan, QStringLiteral("2024-05-15")) }, { byAmount, byName } });
    return cases;
}

TableDataWindow awaitedMixedWindow(QFuture<TableDataWindow> future)
{
    QFutureWatcher<TableDataWindow> watcher;
    watcher.setFuture(future);
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 30000));
    return future.result();
}

class IndexedFilterWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        projectID = repository->createProject(Workbook(1, QStringLiteral("Mixed"), { mixedTable() }, 0, {}, {}));
        openLoaded(projectID);
    }

    // Every view's mixedRecords as its filters give them asked of every cell, then from the indexes,
    // whole and through a window at the head and one far down, read from the project file.
    void expectIndexesGiveTheSameRecords()
    {
        const SpreadsheetSheet table = store->workbook().activeSheet();
        SheetSortIndexes& indexes = SheetSortIndexes::shared();
        indexes.waitForBuilds();
        QList<std::vector<qint32>> asked;
        indexes.remove({ table.id() });
        for (const MixedViewCase& view : mixedViewCases())
            asked.append(*SheetRecordOrder::places(table, view.filters, view.sorts));
        indexes.prepare(table);
        indexes.waitForBuilds();
        const QList<MixedViewCase> cases = mixedViewCases();
        for (qsizetype c = 0; c < cases.size(); ++c) {
            const MixedViewCase& view = cases[c];
            SCOPED_TRACE(QStringLiteral("case %1: column %2 %3 '%4'")
                             .arg(c)
                             .arg(view.filters.first().column)
                             .arg(rawValue(view.filters.first().operation), view.filters.first().value)
                             .toStdString());
            const std::vector<qint32> expected = asked[c];
            ASSERT_EQ(*SheetRecordOrder::places(table, view.filters, view.sorts), expected);
            TableDataSource source(*repository, projectID, table.id());
            // The same rows from the file alone, as a project still opening reads them: its
            // filters' typed and text indexes count and list the records.
            TableDataSource fromFile(*repository, projectID, table.id());
            for (const qint64 from : { qint64(0), qint64(expected.size()) / 2 }) {
                for (const bool inMemory : { true, false }) {
                    SCOPED_TRACE(inMemory ? "from memory" : "from the file");
                    const TableDataWindow window
                        = awaitedMixedWindow((inMemory ? source : fromFile)
                                                 .window(from, from + 40, view.filters, view.sorts, 80,
                                                     inMemory ? std::optional<SpreadsheetSheet>(table) : std::nullopt));
                    EXPECT_EQ(window.totalRowCount, qint64(expected.size()));
                    EXPECT_EQ(window.rows.size(),
                        std::max<qint64>(std::min<qint64>(from + 120, qint64(expected.size())) - window.offset, 0));
                    for (const TableDataRow& row : window.rows)
                        ASSERT_EQ(row.id, table.recordIDs().at(expected[size_t(row.displayIndex)]));
                }
            }
        }
    }

    QUuid projectID;
};

TEST_F(IndexedFilterWindowTest, FiltersAnsweredFromTheIndexesKeepExactlyTheRecordsOfEveryCellAskedBeforeAndAfterEdits)
{
    expectIndexesGiveTheSameRecords();
    // Edits that move mixedRecords across the filters' bounds, make a number a text and a text
    // non-ASCII, and empty a cell.
    const QList<QPair<CellAddress, QString>> edits { { CellAddress(2, 2), QStringLiteral("999999") },
        { CellAddress(3, 2), QStringLiteral("seven") }, { CellAddress(4, 1), QStringLiteral("Ünïcode 77 of") },
        { CellAddress(5, 3), QStringLiteral("2024-05-31") }, { CellAddress(6, 1), QString() } };
    for (const auto& [cell, text] : edits)
        store->editing().setTableCellValue(text, TableCell(TableRow(cell.row), cell.column));
    ASSERT_TRUE(
        waitUntil([&] { return store->workbook().activeSheet().rawValue(6, 1).isEmpty() && settled(); }, 30000));
    // The file holds the edits too, so that its windows are read of the same content.
    save();
    expectIndexesGiveTheSameRecords();
}

} // namespace
} // namespace zavovoz::testing
