// A large table's column indexes followed through a chain of edits answer its sorts and text
// filters as the view rules do from every cell: edits of texts on either side of the records
// whose text starts are kept, at the first and last record, to and from non-ASCII texts and
// empty ones, and in a column whose keys are all equal but at its ends.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Window/SheetRecordOrder.h"
#include "Persistence/Window/SheetSortIndexes.h"

#include <gtest/gtest.h>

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

} // namespace
