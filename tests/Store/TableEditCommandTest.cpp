// How a bulk edit command names itself for profiling, and the progress banner's equality.
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/Models/GridSessionModel.h"

#include <gtest/gtest.h>

#include <QObject>

namespace zavovoz::testing {
namespace {

template <class T> QList<T> some(qsizetype count) { return QList<T>(count); }

TEST(TableEditCommandText, EachKindNamesItselfAndItsSizes)
{
    struct Case {
        TableEditCommandKind kind;
        qsizetype changedAddresses;
        QString text;
    };
    const QList<Case> cases {
        { TableEditCellValues { some<CellValueEditDescriptor>(1234), {}, {}, RegisterUndo::yes }, 0,
            "kind=cellValues count=1234" },
        { TableEditMixedCellAndLinkedRecordValues {
              {}, some<LinkedRecordTextDescriptor>(2), some<LinkedRecordReplacement>(1), {}, {}, RegisterUndo::yes },
            0, "kind=mixedCellAndLinkedRecordValues cells=0 linkedText=2 linkedReplacements=1" },
        { TableEditLinkedRecordText { some<LinkedRecordTextDescriptor>(3) }, 0, "kind=linkedRecordText count=3" },
        { TableEditClearCells {
              some<CellClearDescriptor>(12), some<LinkedRecordReplacement>(3), {}, {}, RegisterUndo::no },
            0, "kind=clearCells count=12 linkedReplacements=3" },
        { TableEditClearLinkedRecords { {} }, 0, "kind=clearLinkedRecords count=0" },
        { TableEditSaveAndReload {}, 0, "kind=saveAndReload changed=0" },
        { TableEditSaveAndReload {}, 40000, "kind=saveAndReload changed=40000" },
    };
    for (const Case& c : cases) {
        TableEditCommand command;
        command.kind = c.kind;
        command.changedAddresses = some<CellAddress>(c.changedAddresses);
        EXPECT_EQ(command.logDescription(), c.text);
    }
}

TEST(TableEditCommandText, TheFullSaveDirtySetNamesNothing)
{
    const ProjectDirtySet set = TableEditCommand::fullSaveDirtySet();
    EXPECT_TRUE(set.requiresFullSave);
    EXPECT_FALSE(set.containsCrossTableChanges);
    EXPECT_FALSE(set.tableID.has_value());
    ProjectDirtySet expected;
    expected.requiresFullSave = true;
    EXPECT_EQ(set, expected);
}

TEST(BulkEditBanner, AnEqualStateDoesNotNotify)
{
    GridSessionModel grid;
    int notified = 0;
    QObject::connect(&grid, &GridSessionModel::bulkTableEditStateChanged, [&notified] { ++notified; });
    const BulkTableEditState shown { QUuid::createUuid(), QStringLiteral("Saving row deletes..."), std::nullopt, true };
    grid.setBulkTableEditState(shown);
    grid.setBulkTableEditState(BulkTableEditState { shown.id, shown.message, std::nullopt, true });
    EXPECT_EQ(notified, 1);
    for (const BulkTableEditState& other : { BulkTableEditState { QUuid::createUuid(), shown.message, {}, true },
             BulkTableEditState { shown.id, QStringLiteral("Refreshing linked records..."), {}, true },
             BulkTableEditState { shown.id, shown.message, 0.5, true },
             BulkTableEditState { shown.id, shown.message, {}, false } })
        EXPECT_NE(other, shown);
}

} // namespace
} // namespace zavovoz::testing
