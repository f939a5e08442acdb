// A large table's column indexes followed through a chain of edits answer its sorts and text
// filters as the view rules do from every cell: edits of texts on either side of the records
// whose text starts are kept, at the first and last record, to and from non-ASCII texts and
// empty ones, and in a column whose keys are all equal but at its ends.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Window/SheetRecordOrder.h"
#include "Persistence/Window/SheetSortIndexes.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace zavovoz;

namespace {

constexpr qint64 records = SheetSortIndexes::largeTableRecords + 100;

// Column 1 names of several lengths (every 9th with an accent, every 7th empty); column 2 the
// same text everywhere.
SpreadsheetSheet namedTable()
{
    SpreadsheetSheet::CellMap cells;
    for (qint64 record = 0; record < records; ++record) {
        const qint64 row = record + 1;
        if (record % 7 != 3)
            cells.insert(CellAddress(row, 1),
                Cell::fromRawValue(record % 9 == 0
                        ? QStringLiteral("Émile %1").arg(record)
                        : QStringLiteral("Name %1%2").arg(record).arg(QString(int(record % 5), QChar(u'x')))));
        cells.insert(CellAddress(row, 2), Cell::fromRawValue(QStringLiteral("Same")));
    }
    return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("Names"), cells, records, 2, {},
        { { 1, SheetColumnType::text }, { 2, SheetColumnType::text } }, {}, {}, {}, false, {}, std::nullopt);
}

TEST(FollowedColumnIndexesTest, IndexesFollowedThroughEditsAnswerAsEveryCellAsked)
{
    const QList<QPair<CellAddress, QString>> edits {
        { CellAddress(64, 1), QStringLiteral("Name last before a kept start, much longer than it was") },
        { CellAddress(65, 1), QStringLiteral("n") },
        { CellAddress(66, 1), QStringLiteral("Ünïcode after a kept start") },
        { CellAddress(1, 1), QStringLiteral("FIRST name") },
        { CellAddress(129, 1), QString() },
        { CellAddress(records, 1), QStringLiteral("name at the end") },
        { CellAddress(10, 1), QStringLiteral("Plain again") },
        { CellAddress(1, 2), QStringLiteral("Aaa") },
        { CellAddress(records, 2), QStringLiteral("Zed") },
        { CellAddress(1, 2), QStringLiteral("Same") },
        { CellAddress(2000, 2), QStringLiteral("Aaa") },
        { CellAddress(records, 2), QString() },
    };
    QList<QList<ViewFilterRule>> filters;
    for (const QString& value : { QStringLiteral("name"), QStringLiteral("e 6"), QStringLiteral("xx"),
             QStringLiteral("end"), QStringLiteral("kept start"), QStringLiteral("emile") })
        filters.append({ ViewFilterRule(QUuid::createUuid(), 1, ViewFilterOperation::contains, value) });
    QList<ViewSortRule> sorts;
    for (const qint64 column : { 1, 2 })
        for (const ViewSortDirection direction : { ViewSortDirection::ascending, ViewSortDirection::descending })
            sorts.append(ViewSortRule { QUuid::createUuid(), column, direction });

    SheetSortIndexes& indexes = SheetSortIndexes::shared();
    SpreadsheetSheet table = namedTable();
    indexes.prepare(table);
    indexes.waitForBuilds();
    for (const auto& [cell, text] : edits) {
        SCOPED_TRACE(::testing::Message() << "row " << cell.row << ", column " << cell.column);
        SpreadsheetSheet edited = table;
        if (text.isEmpty())
            edited.mutableCells().remove(cell);
        else
            edited.mutableCells().insert(cell, Cell::fromRawValue(text));
        // Until the indexes follow, the edited content has none: its views are asked of every cell.
        QList<std::vector<qint32>> filtered;
        for (const QList<ViewFilterRule>& filter : filters)
            filtered.append(*SheetRecordOrder::places(edited, filter, {}));
        QList<std::vector<qint32>> sorted;
        for (const ViewSortRule& sort : sorts) {
            ASSERT_FALSE(indexes.sortedPlaces(edited, sort).has_value());
            sorted.append(*SheetRecordOrder::places(edited, {}, { sort }));
        }
        indexes.follow(table, edited);
        table = edited;
        indexes.waitForBuilds();
        ASSERT_TRUE(indexes.columnTexts(table, 1));
        for (qsizetype i = 0; i < filters.size(); ++i)
            EXPECT_EQ(*SheetRecordOrder::places(table, filters[i], {}), filtered[i])
                << filters[i].first().value.toStdString();
        for (qsizetype i = 0; i < sorts.size(); ++i)
            EXPECT_EQ(*indexes.sortedPlaces(table, sorts[i]), sorted[i])
                << sorts[i].column
                << (sorts[i].direction == ViewSortDirection::ascending ? " ascending" : " descending");
    }
    indexes.remove({ table.id() });
}

// 20,000 records in three columns: texts of a few values (ties, every 13th blank), numbers of
// a few values with a text among them (every 11th blank), and a text column every 40th record
// leaves blank; every 97th record holds nothing at all.
constexpr qint64 mixedRecords = 20000;

SpreadsheetSheet mixedTable()
{
    const QStringList words { QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("beta"),
        QStringLiteral("gamma") };
    const QStringList numbers { QStringLiteral("12"), QStringLiteral("3.5"), QStringLiteral("-4"),
        QStringLiteral("not a number"), QStringLiteral("12") };
    SpreadsheetSheet::CellMap cells;
    for (qint64 record = 0; record < mixedRecords; ++record) {
        const qint64 row = record + 1;
        if (record % 97 == 5)
            continue;
        if (record % 13 != 0)
            cells.insert(CellAddress(row, 1), Cell::fromRawValue(words[record % words.size()]));
        if (record % 11 != 0)
            cells.insert(CellAddress(row, 2), Cell::fromRawValue(numbers[record % numbers.size()]));
        if (record % 40 != 0)
            cells.insert(CellAddress(row, 3), Cell::fromRawValue(QStringLiteral("kept %1").arg(record % 300)));
    }
    return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("Mixed"), cells, mixedRecords, 3, {},
        { { 1, SheetColumnType::text }, { 2, SheetColumnType::number }, { 3, SheetColumnType::text } }, {}, {}, {},
        false, {}, std::nullopt);
}

void expectSameOrder(const SheetSortIndexes::ColumnOrder& followed, const SheetSortIndexes::ColumnOrder& built)
{
    EXPECT_EQ(followed.ascending, built.ascending);
    EXPECT_EQ(followed.textStart, built.textStart);
    EXPECT_EQ(followed.emptyStart, built.emptyStart);
    ASSERT_EQ(followed.runStarts.size(), built.runStarts.size());
    qsizetype differing = 0;
    for (size_t position = 0; position < built.runStarts.size(); ++position)
        differing += followed.runStarts.at(position) != built.runStarts.at(position) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

void expectSameTexts(const SheetSortIndexes::ColumnTexts& followed, const SheetSortIndexes::ColumnTexts& built)
{
    EXPECT_EQ(followed.records, built.records);
    EXPECT_EQ(followed.text, built.text);
    EXPECT_EQ(followed.sampledStarts, built.sampledStarts);
    EXPECT_EQ(followed.otherRecords, built.otherRecords);
}

// The indexes the table's content was brought to (the records holding data, columns 1 to 3's
// orders and texts) are those a build of its cells makes; they are built anew for it.
void expectSameAsABuild(const SpreadsheetSheet& table)
{
    SheetSortIndexes& indexes = SheetSortIndexes::shared();
    const std::optional<QList<bool>> holding = indexes.recordsHoldingData(table);
    ASSERT_TRUE(holding);
    QList<std::shared_ptr<const SheetSortIndexes::ColumnOrder>> orders;
    QList<std::shared_ptr<const SheetSortIndexes::ColumnTexts>> texts;
    for (const qint64 column : { 1, 2, 3 }) {
        orders.append(indexes.columnOrder(table, column));
        texts.append(indexes.columnTexts(table, column));
    }
    indexes.remove({ table.id() });
    indexes.prepare(table);
    indexes.waitForBuilds();
    EXPECT_EQ(indexes.recordsHoldingData(table), holding);
    for (const qint64 column : { 1, 2, 3 }) {
        SCOPED_TRACE(::testing::Message() << "column " << column);
        const std::shared_ptr<const SheetSortIndexes::ColumnOrder> built = indexes.columnOrder(table, column);
        ASSERT_TRUE(built && orders[column - 1]);
        expectSameOrder(*orders[column - 1], *built);
        const std::shared_ptr<const SheetSortIndexes::ColumnTexts> builtTexts = indexes.columnTexts(table, column);
        ASSERT_EQ(builtTexts == nullptr, texts[column - 1] == nullptr);
        if (builtTexts)
            expectSameTexts(*texts[column - 1], *builtTexts);
    }
}

// Edits of many records at once (a paste, an automation's chunk) are followed, not built anew,
// and leave each column's order, its runs of equal keys and where its texts and empty keys
// start as a build of the edited cells has them.
TEST(FollowedColumnIndexesTest, ManyRecordsEditedAtOnceFollowAsABuildOfTheirCells)
{
    struct Edit {
        const char* name;
        std::function<void(SpreadsheetSheet::CellMap&, qint64 record)> change;
    };
    const QList<Edit> edits {
        { "into ties, numbers and texts",
            [](SpreadsheetSheet::CellMap& cells, qint64 record) {
                cells.insert(CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("beta")));
                cells.insert(CellAddress(record + 1, 2),
                    Cell::fromRawValue(record % 3 == 0 ? QStringLiteral("7") : QStringLiteral("seven")));
            } },
        { "emptied, some records left holding nothing",
            [](SpreadsheetSheet::CellMap& cells, qint64 record) {
                cells.remove(CellAddress(record + 1, 1));
                cells.remove(CellAddress(record + 1, 2));
            } },
        { "records holding nothing filled, keys of their own",
            [](SpreadsheetSheet::CellMap& cells, qint64 record) {
                cells.insert(CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("n%1").arg(record)));
                cells.insert(CellAddress(record + 1, 2), Cell::fromRawValue(QString::number(record % 5)));
            } },
    };
    SheetSortIndexes& indexes = SheetSortIndexes::shared();
    SpreadsheetSheet table = mixedTable();
    indexes.prepare(table);
    indexes.waitForBuilds();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::shared_ptr<const SheetSortIndexes::ColumnTexts> untouched = indexes.columnTexts(table, 3);
        ASSERT_TRUE(untouched);
        // A tenth of the records, the first and the last among them: under the share past which
        // a build is worth more than a follow.
        SpreadsheetSheet edited = table;
        for (qint64 record = 0; record < mixedRecords; record += 10)
            edit.change(edited.mutableCells(), record == 0 ? 0 : record - 1 + (record / 10) % 2);
        edit.change(edited.mutableCells(), mixedRecords - 1);
        indexes.follow(table, edited);
        table = edited;
        indexes.waitForBuilds();
        // The column no edit touched keeps its texts: the indexes were followed, not built anew.
        EXPECT_EQ(indexes.columnTexts(table, 3), untouched);
        for (const qint64 column : { 1, 2, 3 }) {
            ASSERT_TRUE(indexes.columnOrder(table, column)) << column;
            for (const ViewSortDirection direction : { ViewSortDirection::ascending, ViewSortDirection::descending }) {
                const ViewSortRule sort { QUuid::createUuid(), column, direction };
                EXPECT_EQ(*indexes.sortedPlaces(table, sort), *SheetRecordOrder::places(table, {}, { sort })) << column;
            }
        }
        expectSameAsABuild(table);
    }
    indexes.remove({ table.id() });
}

// A paste into a large table reaches the indexes from the table its window last showed, which
// need not be the content the indexes are held for: a window of a content they never saw may
// lie in between (one whose follow was never asked), or the window may lag behind them. Only
// cells differ either way, so the paste is followed from the indexes' own content, not built
// anew, and leaves the orders and texts a build of its cells has.
TEST(FollowedColumnIndexesTest, AnEditToldFromAnotherContentThanTheIndexesOwnIsFollowedFromTheirs)
{
    const auto pasted = [](SpreadsheetSheet table, int round) {
        for (qint64 record = 0; record < mixedRecords; record += 10) {
            table.mutableCells().insert(CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("beta")));
            table.mutableCells().insert(
                CellAddress(record + 1, 2), Cell::fromRawValue(QString::number((record + round) % 17)));
        }
        return table;
    };
    struct Road {
        const char* name;
        bool earlierEditFollowed; // whether the indexes were told of the edit before the paste
        bool toldFromEarlierEdit; // whether the paste comes from that edit's table, else from the first
    };
    const QList<Road> roads {
        { "from a content the indexes never saw", false, true },
        { "from a content older than theirs", true, false },
    };
    SheetSortIndexes& indexes = SheetSortIndexes::shared();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const SpreadsheetSheet first = mixedTable();
        indexes.prepare(first);
        indexes.waitForBuilds();
        const std::shared_ptr<const SheetSortIndexes::ColumnTexts> untouched = indexes.columnTexts(first, 3);
        ASSERT_TRUE(untouched);
        SpreadsheetSheet edited = first;
        edited.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("gamma")));
        if (road.earlierEditFollowed) {
            indexes.follow(first, edited);
            indexes.waitForBuilds();
        }
        SpreadsheetSheet table = pasted(edited, 1);
        indexes.follow(road.toldFromEarlierEdit ? edited : first, table);
        indexes.waitForBuilds();
        // The column the paste did not touch keeps its texts: followed, not built anew.
        EXPECT_EQ(indexes.columnTexts(table, 3).get(), untouched.get());
        expectSameAsABuild(table);
        indexes.remove({ table.id() });
    }
}

} // namespace
