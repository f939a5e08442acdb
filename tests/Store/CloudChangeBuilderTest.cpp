// The patch that a cloud save sends for the dirty set, and the dirty sets and shapes that can
// only travel as a snapshot.

#include "Store/Cloud/CloudChangeBuilder.h"
#include "CloudChangeFixture.h"
#include "Store/Cloud/CloudChangeReplay.h"

#include <gtest/gtest.h>

namespace zavovoz {
namespace {

using testing::fixedID;
using testing::smallTable;
using testing::workbookOf;

// Two tables: the edited one with a header row, 3 records and 3 fields; another with 2.
struct BuilderScene {
    BuilderScene()
        : saved(workbookOf({ smallTable(0, 3, 3, true), smallTable(1, 2, 2, false) }))
        , shapes(tableShapes(saved))
        , current(saved)
    {
        dirty.tableID = table().id();
    }
    SpreadsheetSheet& table() { return current.mutableSheets()[0]; }
    std::optional<ZavovozCloudChangeOps> build() const { return makeChangeOps(current, dirty, shapes); }

    Workbook saved;
    ZavovozCloudTableShapes shapes;
    Workbook current;
    ProjectDirtySet dirty;
};

class CloudChangeBuilderTest : public ::testing::Test, public BuilderScene { };

TEST_F(CloudChangeBuilderTest, AppendedRecordComesFirstThenItsCellsInColumnOrder)
{
    const QUuid added = fixedID(0x99, 1);
    table().setRecordIDs(table().recordIDs() + QList<QUuid> { added });
    table().setRowCountHint(5);
    table().mutableCells().insert({ 5, 3 }, Cell::fromRawValue("c"));
    table().mutableCells().insert({ 5, 1 }, Cell::fromRawValue("a"));
    dirty.changedCells = { { 5, 3 }, { 5, 1 } };

    const auto ops = build();
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 2);
    EXPECT_EQ(ops->at(0), ZavovozCloudChangeOp(ZavovozCloudRecordAppend { table().id(), 3, { added }, 5 }));
    EXPECT_EQ(ops->at(1),
        ZavovozCloudChangeOp(ZavovozCloudCellBatchWrite { table().id(),
            { { added, table().fieldIDs()[0], Cell::fromRawValue("a") },
                { added, table().fieldIDs()[2], Cell::fromRawValue("c") } } }));
}

TEST_F(CloudChangeBuilderTest, EmptiedAndDeletedCellsTravelInOneClearDeletedFirst)
{
    // Record 1 is row 2; its cell became empty text, record 3's was removed.
    table().mutableCells().insert({ 2, 2 }, Cell(QStringLiteral("  ")));
    dirty.changedCells = { { 2, 2 } };
    dirty.deletedCells = { { 4, 1 }, { 1, 3 } }; // the header row is skipped
    const auto ops = build();
    ASSERT_TRUE(ops);
    const auto& records = table().recordIDs();
    const auto& fields = table().fieldIDs();
    EXPECT_EQ(*ops,
        (ZavovozCloudChangeOps {
            ZavovozCloudCellBatchClear { table().id(), { { records[2], fields[0] }, { records[0], fields[1] } } } }));
}

TEST_F(CloudChangeBuilderTest, ChangedFieldsAreUpsertedWholeInIdentifierTextOrder)
{
    // Ids differ first at a digit versus a letter: "...-00000000000A" sorts after "...-000000000009".
    QList<QUuid> ids = table().fieldIDs();
    ids[0] = QUuid(QStringLiteral("00000001-0000-4000-8000-00000000000A"));
    ids[1] = QUuid(QStringLiteral("00000001-0000-4000-8000-000000000009"));
    table().setFieldIDs(ids);
    saved = current;
    table().mutableColumnTypes().insert(1, SheetColumnType::number);
    table().mutableColumnWidths().insert(1, 88.0);
    table().mutableCells().insert({ 1, 1 }, Cell::fromRawValue("Amount"));
    dirty.changedFields = { ids[0], ids[1] };

    const auto ops = build();
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 2);
    EXPECT_EQ(ops->at(0), ZavovozCloudChangeOp(ZavovozCloudFieldUpsert { table().id(), ids[1], {}, {}, {}, {} }));
    EXPECT_EQ(ops->at(1),
        ZavovozCloudChangeOp(ZavovozCloudFieldUpsert {
            table().id(), ids[0], SheetColumnType::number, 88.0, {}, Cell::fromRawValue("Amount") }));
}

TEST_F(CloudChangeBuilderTest, TableWithoutHeaderRowSendsNoHeaderCellAndViewsCarryTheActiveView)
{
    SpreadsheetSheet& plain = current.mutableSheets()[1];
    dirty.tableID = plain.id();
    plain.mutableCells().insert({ 1, 1 }, Cell::fromRawValue("first record"));
    SheetView board = testing::fixedView(99, QStringLiteral("Board"));
    plain.mutableViews().append(board);
    plain.setActiveViewID(board.id);
    dirty.changedFields = { plain.fieldIDs()[0] };
    dirty.changedViews = { board.id };
    dirty.changedCells = { { 1, 1 } };

    const auto ops = build();
    ASSERT_TRUE(ops);
    EXPECT_EQ(*ops,
        (ZavovozCloudChangeOps { ZavovozCloudFieldUpsert { plain.id(), plain.fieldIDs()[0], {}, {}, {}, {} },
            ZavovozCloudViewUpsert { plain.id(), board, board.id },
            ZavovozCloudCellBatchWrite {
                plain.id(), { { plain.recordIDs()[0], plain.fieldIDs()[0], Cell::fromRawValue("first record") } } } }));
}

TEST_F(CloudChangeBuilderTest, ChangesThatOnlyASnapshotCarryGiveNoList)
{
    const struct {
        const char* name;
        std::function<void(BuilderScene&)> change;
    } cases[] = {
        { "nothing marked", [](auto&) {} },
        { "full save asked for",
            [](auto& t) {
                t.dirty.requiresFullSave = true, t.dirty.changedCells = { { 2, 1 } };
            } },
        { "records changed as records", [](auto& t) { t.dirty.changedRecords = { t.table().recordIDs()[0] }; } },
        { "no table named",
            [](auto& t) {
                t.dirty.tableID.reset(), t.dirty.changedCells = { { 2, 1 } };
            } },
        { "unknown table",
            [](auto& t) {
                t.dirty.tableID = fixedID(5, 5), t.dirty.changedCells = { { 2, 1 } };
            } },
        { "no saved shapes",
            [](auto& t) {
                t.shapes.clear(), t.dirty.changedCells = { { 2, 1 } };
            } },
        { "header row switched",
            [](auto& t) {
                t.table().setUsesHeaderRow(false), t.dirty.changedCells = { { 2, 1 } };
            } },
        { "field added",
            [](auto& t) {
                t.table().setFieldIDs(t.table().fieldIDs() + QList<QUuid> { fixedID(5, 1) });
                t.dirty.changedCells = { { 2, 1 } };
            } },
        { "record removed, cells changed too",
            [](auto& t) {
                t.table().setRecordIDs(t.table().recordIDs().mid(1));
                t.table().mutableCells().insert({ 2, 1 }, Cell::fromRawValue("x"));
                t.dirty.changedCells = { { 2, 1 } };
            } },
        { "other table's record count changed",
            [](auto& t) {
                auto& other = t.current.mutableSheets()[1];
                other.setRecordIDs(other.recordIDs() + QList<QUuid> { fixedID(5, 2) });
                t.dirty.changedCells = { { 2, 1 } };
            } },
        { "a table was added",
            [](auto& t) {
                t.current.mutableSheets().append(smallTable(2, 1, 1, false));
                t.dirty.changedCells = { { 2, 1 } };
            } },
        { "changed field not in the table", [](auto& t) { t.dirty.changedFields = { fixedID(5, 3) }; } },
        { "changed view not in the table", [](auto& t) { t.dirty.changedViews = { fixedID(5, 4) }; } },
        { "cell beyond the records",
            [](auto& t) {
                t.dirty.changedCells = { { 5, 1 } };
            } },
        { "deleted cell outside the fields",
            [](auto& t) {
                t.dirty.deletedCells = { { 2, 4 } };
            } },
        { "only a lookup cell changed",
            [](auto& t) {
                t.table().mutableColumnTypes().insert(2, SheetColumnType::lookup);
                t.table().mutableCells().insert({ 3, 2 }, Cell::fromRawValue("looked up"));
                t.dirty.changedCells = { { 3, 2 } };
            } },
        { "only the header row's cell",
            [](auto& t) {
                t.dirty.changedCells = { { 1, 1 } };
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuilderScene fresh;
        c.change(fresh);
        EXPECT_EQ(fresh.build(), std::nullopt);
    }
}

TEST_F(CloudChangeBuilderTest, LinkLookupAndButtonCellsAreLeftOutOfAPatchOfOtherCells)
{
    const QList<SheetColumnType> types = { SheetColumnType::linkedRecord, SheetColumnType::button };
    table().mutableColumnTypes().insert(1, types[0]);
    table().mutableColumnTypes().insert(2, types[1]);
    for (qint64 column : { 1, 2, 3 })
        table().mutableCells().insert({ 2, column }, Cell::fromRawValue("v"));
    dirty.changedCells = { { 2, 1 }, { 2, 2 }, { 2, 3 } };
    const auto ops = build();
    ASSERT_TRUE(ops);
    EXPECT_EQ(*ops,
        (ZavovozCloudChangeOps { ZavovozCloudCellBatchWrite {
            table().id(), { { table().recordIDs()[0], table().fieldIDs()[2], Cell::fromRawValue("v") } } } }));
}

TEST_F(CloudChangeBuilderTest, ReplayingThePatchOntoTheSavedWorkbookGivesTheCurrentTable)
{
    table().setRecordIDs(table().recordIDs() + QList<QUuid> { fixedID(0x99, 7) });
    table().setRowCountHint(5);
    table().mutableCells().insert({ 5, 2 }, Cell::fromRawValue("new"));
    table().mutableCells().insert({ 3, 1 }, Cell(QStringLiteral("=1+1"), QStringLiteral("2")));
    table().mutableCells().insert({ 1, 3 }, Cell::fromRawValue("Renamed"));
    table().mutableFieldOptions().insert(3, FieldOptions({}, {}, {}, {}, FileFieldOptions(2, std::nullopt)));
    table().mutableViews()[0].searchText = QStringLiteral("needle");
    dirty.changedCells = { { 5, 2 }, { 3, 1 } };
    dirty.changedFields = { table().fieldIDs()[2] };
    dirty.changedViews = { table().views()[0].id };
    // Saved had a cell here that is gone now.
    saved.mutableSheets()[0].mutableCells().insert({ 4, 1 }, Cell::fromRawValue("old"));
    dirty.deletedCells = { { 4, 1 } };

    const auto ops = build();
    ASSERT_TRUE(ops);
    Workbook replayed = saved;
    applyChangeOps(*ops, replayed);
    EXPECT_EQ(replayed.sheets()[0], current.sheets()[0]);
    EXPECT_EQ(replayed.sheets()[1], current.sheets()[1]);
}

} // namespace
} // namespace zavovoz

namespace zavovoz {
namespace {

TEST_F(CloudChangeBuilderTest, PatchIsSentBelowTheByteLimitAndForTwentyPatchesAfterASnapshot)
{
    dirty.changedCells = { { 2, 1 } };
    const auto withText = [&](qsizetype length) {
        table().mutableCells().insert({ 2, 1 }, Cell(QString(length, QLatin1Char('x'))));
    };
    withText(1);
    const qint64 overhead = *encodedByteCount(*build()) - 1;
    const struct {
        const char* name;
        qint64 bytes;
        int patchesSinceSnapshot;
        bool requested;
        bool forced;
        bool patch;
    } cases[] = {
        { "largest patch", cloudPatchByteLimit - 1, 0, false, false, true },
        { "one byte more", cloudPatchByteLimit, 0, false, false, false },
        { "twentieth patch", 1000, cloudPatchSavesPerSnapshot - 1, false, false, true },
        { "after twenty patches", 1000, cloudPatchSavesPerSnapshot, false, false, false },
        { "service asked for a snapshot", 1000, 0, true, false, false },
        { "explicit save", 1000, 0, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withText(c.bytes - overhead);
        ASSERT_EQ(encodedByteCount(*build()), c.bytes);
        const auto patch = cloudPatchForSave(current, dirty, shapes, c.patchesSinceSnapshot, c.requested, c.forced);
        EXPECT_EQ(patch.has_value(), c.patch);
    }
}

} // namespace
} // namespace zavovoz
