// Replaying change operations: what each kind does to its table, and the errors that stop a
// replay, leaving the failing operation's table as it was.

#include "Store/Cloud/CloudChangeReplay.h"
#include "CloudChangeFixture.h"

#include <gtest/gtest.h>

namespace zavovoz {
namespace {

using testing::fixedID;
using testing::smallTable;
using testing::workbookOf;
using Error = ZavovozCloudChangeReplayError;

// One table with a header row, 3 records and 2 fields.
struct ReplayScene {
    ReplayScene()
        : workbook(workbookOf({ smallTable(0, 3, 2, true) }))
    {
    }
    const SpreadsheetSheet& table() const { return workbook.sheets()[0]; }
    QUuid tableID() const { return table().id(); }
    QUuid record(int i) const { return table().recordIDs()[i]; }
    QUuid field(int i) const { return table().fieldIDs()[i]; }
    std::optional<Error> replay(const ZavovozCloudChangeOps& ops)
    {
        try {
            applyChangeOps(ops, workbook);
            return std::nullopt;
        } catch (const Error& error) {
            return error;
        }
    }

    Workbook workbook;
};

class CloudChangeReplayTest : public ::testing::Test, public ReplayScene { };

TEST_F(CloudChangeReplayTest, CellWritesAndClearsLandAtTheRecordsRowAndTheFieldsColumn)
{
    const Workbook before = workbook;
    EXPECT_EQ(replay({}), std::nullopt);
    EXPECT_EQ(workbook, before);

    const Cell value(QStringLiteral("=2*3"), QStringLiteral("6"));
    EXPECT_EQ(replay({ ZavovozCloudCellBatchWrite { tableID(), { { record(1), field(1), value } } },
                  ZavovozCloudCellBatchWrite { tableID(), { { record(0), field(0), Cell() } } },
                  ZavovozCloudCellBatchClear { tableID(), { { record(2), field(0) } } } }),
        std::nullopt);
    EXPECT_EQ(table().cells().value({ 3, 2 }), value); // record 2 of a table with a header row
    ASSERT_TRUE(table().cells().contains({ 2, 1 })); // an empty cell is stored like any other
    EXPECT_EQ(table().cells().size(), 2);
}

TEST_F(CloudChangeReplayTest, FailingOperationLeavesItsTableAndEarlierOperationsStay)
{
    const QUuid missing = fixedID(0x55, 1);
    const auto error
        = replay({ ZavovozCloudCellBatchWrite { tableID(), { { record(0), field(0), Cell::fromRawValue("kept") } } },
            ZavovozCloudCellBatchWrite { tableID(),
                { { record(1), field(0), Cell::fromRawValue("a") }, { missing, field(0), Cell::fromRawValue("b") },
                    { record(2), field(0), Cell::fromRawValue("c") } } } });
    EXPECT_EQ(error, Error::recordNotFound(missing));
    EXPECT_EQ(table().cells().size(), 1);
    EXPECT_EQ(table().cells().value({ 2, 1 }).rawValue, QStringLiteral("kept"));
}

TEST_F(CloudChangeReplayTest, ErrorsNameWhatIsMissingOrInconsistent)
{
    const QUuid unknown = fixedID(0x55, 2), other = fixedID(0x55, 3);
    const struct {
        const char* name;
        std::function<ZavovozCloudChangeOps(const ReplayScene&)> ops;
        Error expected;
    } cases[] = {
        { "unknown table",
            [&](auto&) {
                return ZavovozCloudChangeOps { ZavovozCloudCellBatchWrite { unknown, {} } };
            },
            Error::tableNotFound(unknown) },
        { "record looked up before field",
            [&](auto& t) {
                return ZavovozCloudChangeOps { ZavovozCloudCellBatchClear { t.tableID(), { { unknown, other } } } };
            },
            Error::recordNotFound(unknown) },
        { "unknown field of a cell",
            [&](auto& t) {
                return ZavovozCloudChangeOps { ZavovozCloudCellBatchClear { t.tableID(), { { t.record(0), other } } } };
            },
            Error::fieldNotFound(other) },
        { "unknown field of an upsert",
            [&](auto& t) {
                return ZavovozCloudChangeOps { ZavovozCloudFieldUpsert { t.tableID(), other, {}, {}, {}, {} } };
            },
            Error::fieldNotFound(other) },
        { "append from the wrong count",
            [&](auto& t) {
                return ZavovozCloudChangeOps { ZavovozCloudRecordAppend { t.tableID(), 2, { unknown }, 4 } };
            },
            Error::recordCountMismatch() },
        { "append with a wrong row count",
            [&](auto& t) {
                return ZavovozCloudChangeOps { ZavovozCloudRecordAppend { t.tableID(), 3, { unknown }, 4 } };
            },
            Error::recordCountMismatch() },
        { "append repeating an id",
            [&](auto& t) {
                return ZavovozCloudChangeOps { ZavovozCloudRecordAppend { t.tableID(), 3, { unknown, unknown }, 6 } };
            },
            Error::duplicateRecordIDs() },
        { "append reusing a record's id",
            [&](auto& t) {
                return ZavovozCloudChangeOps { ZavovozCloudRecordAppend { t.tableID(), 3, { t.record(1) }, 5 } };
            },
            Error::duplicateRecordIDs() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayScene fresh;
        const Workbook before = fresh.workbook;
        EXPECT_EQ(fresh.replay(c.ops(fresh)), c.expected);
        EXPECT_EQ(fresh.workbook, before);
    }
}

TEST_F(CloudChangeReplayTest, TableListingAFieldTwiceRefusesEveryCellOperation)
{
    SpreadsheetSheet& twice = workbook.mutableSheets()[0];
    twice.setFieldIDs({ field(0), field(0) });
    EXPECT_EQ(replay({ ZavovozCloudCellBatchWrite { tableID(), {} } }), Error::duplicateRecordIDs());
    EXPECT_EQ(replay({ ZavovozCloudCellBatchClear { tableID(), {} } }), Error::duplicateRecordIDs());
}

TEST_F(CloudChangeReplayTest, AppendAddsIdsAndTheRowCountButNoCells)
{
    const QUuid added = fixedID(0x66, 1);
    EXPECT_EQ(replay({ ZavovozCloudRecordAppend { tableID(), 3, { added }, 5 } }), std::nullopt);
    EXPECT_EQ(table().recordIDs().size(), 4);
    EXPECT_EQ(table().recordIDs().last(), added);
    EXPECT_EQ(table().rowCountHint(), 5);
    EXPECT_TRUE(table().cells().isEmpty());
    // Cells for the new record follow in the same list.
    EXPECT_EQ(replay({ ZavovozCloudCellBatchWrite { tableID(), { { added, field(1), Cell::fromRawValue("n") } } } }),
        std::nullopt);
    EXPECT_EQ(table().cells().value({ 5, 2 }).rawValue, QStringLiteral("n"));
}

TEST_F(CloudChangeReplayTest, FieldUpsertReplacesTheColumnsWholeStateAndHeaderCellOnlyWithAHeaderRow)
{
    SpreadsheetSheet& t = workbook.mutableSheets()[0];
    t.mutableColumnTypes().insert(2, SheetColumnType::file);
    t.mutableColumnWidths().insert(2, 40);
    t.mutableFieldOptions().insert(2, FieldOptions({}, {}, {}, {}, FileFieldOptions(1, std::nullopt)));
    t.mutableCells().insert({ 1, 2 }, Cell::fromRawValue("Files"));
    EXPECT_EQ(replay({ ZavovozCloudFieldUpsert { tableID(), field(1), SheetColumnType::number, 90.0, {}, {} } }),
        std::nullopt);
    EXPECT_EQ(table().columnTypes().value(2), SheetColumnType::number);
    EXPECT_EQ(table().columnWidths().value(2), 90.0);
    EXPECT_FALSE(table().fieldOptions().contains(2));
    EXPECT_FALSE(table().cells().contains({ 1, 2 }));
    EXPECT_EQ(table().fieldIDs().size(), 2);

    Workbook plain = workbookOf({ smallTable(1, 2, 2, false) });
    const SpreadsheetSheet& p = plain.sheets()[0];
    applyChangeOps({ ZavovozCloudFieldUpsert {
                       p.id(), p.fieldIDs()[0], SheetColumnType::date, {}, {}, Cell::fromRawValue("ignored") } },
        plain);
    EXPECT_EQ(plain.sheets()[0].columnTypes().value(1), SheetColumnType::date);
    EXPECT_TRUE(plain.sheets()[0].cells().isEmpty());
}

TEST_F(CloudChangeReplayTest, ViewUpsertReplacesInPlaceOrAppendsAndSetsTheActiveView)
{
    SheetView renamed = table().views()[0];
    renamed.name = QStringLiteral("Renamed");
    const SheetView added = testing::fixedView(50, QStringLiteral("Added"));
    EXPECT_EQ(replay({ ZavovozCloudViewUpsert { tableID(), added, added.id },
                  ZavovozCloudViewUpsert { tableID(), renamed, {} } }),
        std::nullopt);
    ASSERT_EQ(table().views().size(), 2);
    EXPECT_EQ(table().views()[0], renamed);
    EXPECT_EQ(table().views()[1], added);
    EXPECT_EQ(table().activeViewID(), std::nullopt);
}

} // namespace
} // namespace zavovoz
