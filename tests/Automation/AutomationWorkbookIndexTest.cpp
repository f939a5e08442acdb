#include "Automation/AutomationWorkbookIndex.h"

#include "AutomationEngineFixture.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

TEST(AutomationWorkbookIndex, UnknownTableAnswersAbsentAndKeepsNoEntry)
{
    const SpreadsheetSheet table = makeTable(3, {}, { { "a" } });
    Workbook without = makeWorkbook({ makeTable(2) });
    AutomationWorkbookIndex index;
    EXPECT_FALSE(index.tableIndex(table.id(), without));
    EXPECT_FALSE(index.sheetIndex(table.id(), without));
    EXPECT_FALSE(index.recordRow(table.recordIDs().first(), table.id(), without));
    EXPECT_FALSE(index.fieldColumn(table.fieldIDs().first(), table.id(), without));
    EXPECT_FALSE(index.containsRecord(table.recordIDs().first(), table.id(), without));
    EXPECT_FALSE(index.nextRecordRow(table.id(), without));

    // Nothing was kept for the miss: once the table exists it is found.
    const Workbook with = makeWorkbook({ makeTable(2), table });
    EXPECT_EQ(index.sheetIndex(table.id(), with), 1);
    EXPECT_EQ(index.recordRow(table.recordIDs().first(), table.id(), with), 1);
}

TEST(AutomationWorkbookIndex, MapsRecordsToRowsAndFieldsToColumns)
{
    for (const bool header : { false, true }) {
        SCOPED_TRACE(header);
        const SpreadsheetSheet table = makeTable(3, {}, {}, header, 10);
        const Workbook workbook = makeWorkbook({ table });
        AutomationWorkbookIndex index;
        const qint64 first = header ? 2 : 1;
        EXPECT_EQ(index.recordRow(table.recordIDs().at(0), table.id(), workbook), first);
        EXPECT_EQ(index.recordRow(table.recordIDs().at(4), table.id(), workbook), first + 4);
        for (qsizetype c = 0; c < 3; ++c)
            EXPECT_EQ(index.fieldColumn(table.fieldIDs().at(c), table.id(), workbook), c + 1);
        EXPECT_FALSE(index.fieldColumn(QUuid::createUuid(), table.id(), workbook));
        EXPECT_FALSE(index.containsRecord(QUuid::createUuid(), table.id(), workbook));
    }
}

TEST(AutomationWorkbookIndex, RepeatedIdentifierTakesItsLaterPosition)
{
    SpreadsheetSheet table = makeTable(2, {}, {}, false, 4);
    QList<QUuid> records = table.recordIDs();
    records[3] = records[1];
    table.setRecordIDs(records);
    const Workbook workbook = makeWorkbook({ table });
    AutomationWorkbookIndex index;
    EXPECT_EQ(index.recordRow(records[1], table.id(), workbook), 4);
}

TEST(AutomationWorkbookIndex, RunsOverEditedCopiesOfATableHashItsRecordsOnce)
{
    // A pass runs chunk after chunk, each over the copy the last one's writes left: the
    // records are those of the table's own index, not hashed again for every run.
    SpreadsheetSheet table = makeTable(2, {}, { { "a" } }, false, 5);
    Workbook workbook = makeWorkbook({ table });
    AutomationWorkbookIndex first;
    const auto before = first.tableIndex(table.id(), workbook);
    ASSERT_TRUE(before && before->sharedPositions);

    Workbook edited = workbook;
    edited.mutableSheets()[0].mutableCells().insert(CellAddress(2, 2), Cell(QStringLiteral("b")));
    AutomationWorkbookIndex next;
    const auto after = next.tableIndex(table.id(), edited);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->sharedPositions.get(), before->sharedPositions.get());
    for (qsizetype position = 0; position < table.recordIDs().size(); ++position)
        EXPECT_EQ(next.recordRow(table.recordIDs().at(position), table.id(), edited), position + 1);

    // A record appended under a known identifier, once refreshed in, answers its later row, as
    // a table that repeats one from the start does.
    SpreadsheetSheet grown = edited.sheets().first();
    QList<QUuid> records = grown.recordIDs();
    records.append(records.at(1));
    grown.setRowCountHint(6);
    grown.setRecordIDs(records);
    edited.mutableSheets()[0] = grown;
    EXPECT_EQ(next.recordRow(records.at(1), table.id(), edited), 2);
    next.refreshRecords(table.id(), edited);
    EXPECT_EQ(next.recordRow(records.at(1), table.id(), edited), 6);
    EXPECT_EQ(next.recordRow(records.at(4), table.id(), edited), 5);
}

TEST(AutomationWorkbookIndex, AnswersFromItsEntryUntilRecordsAreRefreshed)
{
    SpreadsheetSheet table = makeTable(2, {}, {}, false, 3);
    Workbook workbook = makeWorkbook({ table });
    AutomationWorkbookIndex index;
    ASSERT_TRUE(index.tableIndex(table.id(), workbook));

    table.setRowCountHint(4);
    table.ensureStableIdentifiers();
    const QUuid appended = table.recordIDs().last();
    workbook.mutableSheets()[0] = table;
    EXPECT_FALSE(index.containsRecord(appended, table.id(), workbook));

    index.refreshRecords(table.id(), workbook);
    EXPECT_EQ(index.recordRow(appended, table.id(), workbook), 4);
    EXPECT_EQ(index.tableIndex(table.id(), workbook)->knownRecordCount, 4);

    // Nothing new, and a table not looked up yet: no change.
    index.refreshRecords(table.id(), workbook);
    EXPECT_EQ(index.tableIndex(table.id(), workbook)->knownRecordCount, 4);
    AutomationWorkbookIndex fresh;
    fresh.refreshRecords(table.id(), workbook);
    EXPECT_EQ(fresh.tableIndex(table.id(), workbook)->knownRecordCount, 4);
    EXPECT_EQ(fresh.recordRow(appended, table.id(), workbook), 4);
}

TEST(AutomationWorkbookIndex, NextRecordRowTakesFirstBlankRowElseTheRowAfterTheLast)
{
    struct Case {
        const char* name;
        QList<QStringList> records;
        bool header;
        qint64 rowCount;
        qint64 expected;
    };
    const QList<Case> cases {
        { "empty table", {}, false, 5, 1 },
        { "empty table with header", {}, true, 5, 2 },
        { "rows 1 to 3 filled", { { "a" }, { "b" }, { "c" } }, false, 5, 4 },
        { "every row filled", { { "a" }, { "b" }, { "c" }, { "d" }, { "e" } }, false, 5, 6 },
        { "gap in the middle", { { "a" }, { "" }, { "c" } }, false, 5, 2 },
        { "header, records full", { { "a" }, { "b" } }, true, 3, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpreadsheetSheet table = makeTable(2, {}, c.records, c.header, c.rowCount);
        const Workbook workbook = makeWorkbook({ table });
        AutomationWorkbookIndex index;
        EXPECT_EQ(index.nextRecordRow(table.id(), workbook), c.expected);
    }
}

TEST(AutomationWorkbookIndex, BlankRowsIgnoreWhitespaceAndColumnsOutsideTheTable)
{
    SpreadsheetSheet table = makeTable(2, {}, {}, false, 6);
    table.mutableCells().insert(CellAddress(1, 1), Cell(QString(), QStringLiteral("7"))); // computed only
    table.mutableCells().insert(CellAddress(2, 2), Cell(QStringLiteral(" \n\t ")));
    table.mutableCells().insert(CellAddress(3, 3), Cell(QStringLiteral("beyond")));
    table.mutableCells().insert(CellAddress(4, 2), Cell(QStringLiteral("x")));

    EXPECT_EQ(AutomationWorkbookIndex::nonBlankRows(table), (QSet<qint64> { 1, 4 }));
    EXPECT_FALSE(AutomationWorkbookIndex::isBlankRow(1, table));
    EXPECT_TRUE(AutomationWorkbookIndex::isBlankRow(2, table));
    EXPECT_TRUE(AutomationWorkbookIndex::isBlankRow(3, table));
    EXPECT_FALSE(AutomationWorkbookIndex::isBlankRow(4, table));
    EXPECT_TRUE(AutomationWorkbookIndex::isBlankRow(5, table));

    // The header row is no record row.
    SpreadsheetSheet headed = makeTable(1, {}, { { "r" } }, true, 4);
    headed.mutableCells().insert(CellAddress(1, 1), Cell(QStringLiteral("Name")));
    EXPECT_EQ(AutomationWorkbookIndex::nonBlankRows(headed), QSet<qint64> { 2 });
}

TEST(AutomationWorkbookIndex, RefreshedRowIsFreedForTheNextRecord)
{
    SpreadsheetSheet table = makeTable(1, {}, { { "a" }, { "b" } }, false, 4);
    Workbook workbook = makeWorkbook({ table });
    AutomationWorkbookIndex index;

    // Before the set exists a refresh does nothing; the set is then computed complete.
    workbook.mutableSheets()[0].mutableCells().insert(CellAddress(3, 1), Cell(QStringLiteral("c")));
    index.refreshRow(3, table.id(), workbook);
    EXPECT_FALSE(index.tableIndex(table.id(), workbook)->nonBlankRows);
    EXPECT_EQ(index.nextRecordRow(table.id(), workbook), 4);

    workbook.mutableSheets()[0].mutableCells().remove(CellAddress(1, 1));
    index.refreshRow(1, table.id(), workbook);
    EXPECT_EQ(index.nextRecordRow(table.id(), workbook), 1);
}

} // namespace
