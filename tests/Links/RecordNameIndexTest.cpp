// Record names of a target table: the folded key, the index of first records by key, and the
// batch creator that finds those records or makes new ones in free rows.
#include "Links/RecordNameIndex.h"
#include "Formula/FormulaTestSheets.h"
#include "Links/BatchLinkedRecordTargetCreator.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zavovoz::testing {
namespace {

TEST(RecordNameIndex, FoldedNamesIgnoreCaseAccentsAndSurroundingSpace)
{
    struct Case {
        QString left;
        QString right;
        bool same;
    };
    const QList<Case> cases {
        { QStringLiteral("Café"), QStringLiteral("CAFE"), true },
        { QStringLiteral("  cafe \n"), QStringLiteral("Café"), true },
        { QStringLiteral("Ärger"), QStringLiteral("arger"), true },
        { QStringLiteral("Acme"), QStringLiteral("Acme Ltd"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordNameIndex::foldedName(c.left) == RecordNameIndex::foldedName(c.right), c.same)
            << c.left.toStdString() << " / " << c.right.toStdString();
    EXPECT_TRUE(RecordNameIndex::foldedName(QStringLiteral(" \t ")).isEmpty());
}

TEST(RecordNameIndex, FirstRecordOfANameWinsAndBlankOrMissingNamesAreLeftOut)
{
    // Header row: records from row 2. Row 5 repeats row 2's name, row 4 is blank, row 6 shows
    // the computed value of a formula, and column 2 holds the names of the second index.
    SpreadsheetSheet table = makeSheet({ { "A1", "Name" }, { "A2", "Café" }, { "A3", "  Acme  " }, { "A4", "   " },
                                           { "A5", "cafe" }, { "B2", "Second" } },
        true);
    table.mutableCells().insert(at("A6"), Cell(QStringLiteral("=UPPER(\"x\")"), QStringLiteral("X")));
    table.ensureStableIdentifiers();
    const QHash<QString, QUuid> index = RecordNameIndex::recordIDsByFoldedName(&table, 1);
    EXPECT_EQ(index.value(RecordNameIndex::foldedName(QStringLiteral("CAFE"))), table.recordID(2));
    EXPECT_EQ(index.value(RecordNameIndex::foldedName(QStringLiteral("acme"))), table.recordID(3));
    EXPECT_EQ(index.value(RecordNameIndex::foldedName(QStringLiteral("x"))), table.recordID(6));
    EXPECT_FALSE(index.contains(RecordNameIndex::foldedName(QStringLiteral("=upper(\"x\")"))));
    EXPECT_EQ(index.size(), 3);

    // A display column below 1 reads column 1; no table gives no names.
    EXPECT_EQ(RecordNameIndex::recordIDsByFoldedName(&table, 0), index);
    EXPECT_EQ(RecordNameIndex::recordIDsByFoldedName(&table, 2).keys(), QList<QString> { QStringLiteral("second") });
    EXPECT_TRUE(RecordNameIndex::recordIDsByFoldedName(nullptr, 1).isEmpty());
}

TEST(BatchLinkedRecordTargetCreator, NamesFindTheFirstRecordShownSoOrFillTheFirstBlankRows)
{
    // Rows 2, 3 and 5 hold data (row 5 only in its second column); Ann is shown twice.
    SpreadsheetSheet people = makeSheet({ { "A1", "Name" }, { "B1", "Note" }, { "A2", "Ann" }, { "A3", "  \u00C5SA " },
                                            { "A4", " " }, { "B5", "x" }, { "A7", "Ann" } },
        true);
    people.setRowCountHint(30);
    people.setColumnCountHint(2);
    people.ensureStableIdentifiers();
    BatchLinkedRecordTargetCreator creator(people, 1);

    EXPECT_EQ(creator.findOrCreateRecordID(QStringLiteral("ANN")), people.recordID(2));
    EXPECT_EQ(creator.findOrCreateRecordID(QStringLiteral("asa")), people.recordID(3));
    EXPECT_FALSE(creator.didCreate());
    EXPECT_EQ(creator.sheet(), people);
    EXPECT_EQ(creator.findOrCreateRecordID(QStringLiteral(" ")), std::nullopt);
    const QStringList added { "Bo", "Cy", "Di" };
    QList<std::optional<QUuid>> made;
    for (const QString& name : added)
        made.append(creator.findOrCreateRecordID(name));
    EXPECT_EQ(made, (QList<std::optional<QUuid>> { people.recordID(4), people.recordID(6), people.recordID(8) }));
    EXPECT_EQ(creator.findOrCreateRecordID(QStringLiteral("bo")), people.recordID(4)); // made once
    EXPECT_EQ(creator.sheet().rawValue(6, 1), "Cy");
    EXPECT_EQ(creator.createdCells(), (QList<CellAddress> { at("A4"), at("A6"), at("A8") }));
    EXPECT_TRUE(creator.didCreate());

    // Past the last record the table grows, 20 rows beyond the new one.
    SpreadsheetSheet full = creator.sheet();
    for (qint64 row = 9; row <= 39; ++row)
        full.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(QStringLiteral("taken")));
    BatchLinkedRecordTargetCreator growing(full, 1);
    const std::optional<QUuid> ed = growing.findOrCreateRecordID(QStringLiteral("Ed"));
    EXPECT_EQ(ed, growing.sheet().recordID(40));
    EXPECT_EQ(growing.sheet().rowCountHint(), 60);
    EXPECT_EQ(growing.sheet().recordIDs().size(), 59);
}

} // namespace
} // namespace zavovoz::testing
