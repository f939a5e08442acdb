// Names pasted into link cells of a cloud project opened from the fake service: matched against
// the records that exist (none is made), mirrored into the inverse field, one undo step and one
// status for the paste; a paste of more than 40 cells matched in the background, and a result
// that meets a changed workbook matched again; the links reach the service's stored project.

#include "CloudSyncFixture.h"

#include "Links/RecordLinkLists.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinkText.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/LinkedTablesFixture.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using Tables = LinkedTablesFixture;

class CloudLinkedPasteTest : public CloudSyncFixture {
protected:
    // Projects with `extraProjects` more records after Apollo and Zephyr, both sides mirrored.
    void openLinked(int extraProjects = 0)
    {
        Workbook workbook = tables.workbook(Tables::Mirroring::bothSides);
        SpreadsheetSheet projects = workbook.sheets().at(0);
        for (int i = 0; i < extraProjects; ++i)
            projects.mutableCells().insert(
                CellAddress(4 + i, Tables::projectName), Cell::fromRawValue(QStringLiteral("P%1").arg(i + 3)));
        projects.setRowCountHint(3 + extraProjects);
        projects.ensureStableIdentifiers();
        workbook.mutableSheets()[0] = projects;
        id = service.addProject(QStringLiteral("Linked work"), workbook);
        openInStore(*store, id);
    }
    QList<QUuid> linksOf(const Workbook& workbook, const QUuid& record, const QUuid& field) const
    {
        return RecordLinkLists::recordLinkTargets(workbook.recordLinks(), record, field);
    }
    QString lastUndoName() const
    {
        return store->undoStack().isEmpty() ? QString() : store->undoStack().last().actionName;
    }

    Tables tables;
    QUuid id;
};

TEST_F(CloudLinkedPasteTest, PastedNamesLinkExistingRecordsOnlyInOneUndoStep)
{
    openLinked();
    const qsizetype peopleBefore = store->workbook().sheets().at(1).recordIDs().size();
    const qsizetype stepsBefore = store->undoStack().size();
    store->links().text().applyLinkedRecordText(
        { { TableCell(TableRow(1), Tables::owners), QStringLiteral("Bo") },
            { TableCell(TableRow(2), Tables::owners), QStringLiteral("bo, ANA, Nobody") },
            { TableCell(TableRow(3), Tables::projectName), QStringLiteral("Cy") },
            { TableCell(TableRow(3), Tables::owners), QStringLiteral("Cý") } },
        store->workbook().activeSheet());
    EXPECT_EQ(store->statusText(), "Linked 2 records, 1 unmatched");
    EXPECT_EQ(store->undoStack().size(), stepsBefore + 1);
    EXPECT_EQ(lastUndoName(), "Link Records");
    const Workbook& workbook = store->workbook();
    EXPECT_EQ(linksOf(workbook, tables.apollo, tables.ownersField), (QList<QUuid> { tables.bo, tables.ana }));
    EXPECT_EQ(linksOf(workbook, tables.zephyr, tables.ownersField), QList<QUuid> { tables.cy });
    EXPECT_EQ(linksOf(workbook, tables.cy, tables.personProjectsField), QList<QUuid> { tables.zephyr });
    EXPECT_EQ(Tables::text(workbook, tables.projects.id(), tables.apollo, Tables::owners), "Bo, Ana");
    EXPECT_EQ(Tables::text(workbook, tables.projects.id(), tables.zephyr, Tables::projectName), "Zephyr");
    EXPECT_EQ(workbook.sheets().at(1).recordIDs().size(), peopleBefore);

    saveNow(*store);
    EXPECT_FALSE(store->isDirty());
    const Workbook saved = storedProject(id);
    EXPECT_EQ(linksOf(saved, tables.apollo, tables.ownersField), (QList<QUuid> { tables.bo, tables.ana }));
    EXPECT_EQ(linksOf(saved, tables.bo, tables.personProjectsField), QList<QUuid> { tables.apollo });

    storeAreas(*store).undoHistory().applySheetCommand(store->undoStack().last(), UndoDirection::undo);
    EXPECT_EQ(linksOf(store->workbook(), tables.apollo, tables.ownersField), QList<QUuid> { tables.ana });
    EXPECT_TRUE(linksOf(store->workbook(), tables.zephyr, tables.ownersField).isEmpty());
}

TEST_F(CloudLinkedPasteTest, PastesThatLinkNothingSayWhatWasMissingAndChangeNothing)
{
    openLinked();
    const QString oneMissing
        = store->links().picker().unmatchedLinkedRecordNamesMessage({ QStringLiteral("Dee") }, tables.people.id());
    const struct {
        QString pasted;
        QString status;
    } cases[] = {
        { QStringLiteral("Dee"), oneMissing },
        { QStringLiteral("Dee, Eve"), QStringLiteral("No matching records for 2 pasted names") },
        // Apollo already links Ana: no change, nothing missing.
        { QStringLiteral("ana"), QStringLiteral("unchanged") },
        { QStringLiteral("  "), QStringLiteral("unchanged") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        store->setStatusText(QStringLiteral("unchanged"));
        const qsizetype steps = store->undoStack().size();
        store->links().text().applyLinkedRecordText(
            { { TableCell(TableRow(2), Tables::owners), c.pasted } }, store->workbook().activeSheet());
        EXPECT_EQ(store->statusText(), c.status);
        EXPECT_EQ(store->undoStack().size(), steps);
        EXPECT_EQ(linksOf(store->workbook(), tables.apollo, tables.ownersField), QList<QUuid> { tables.ana });
    }
    EXPECT_FALSE(store->isDirty());
}

TEST_F(CloudLinkedPasteTest, ALargePasteIsMatchedInTheBackgroundAndAStaleResultIsMatchedAgain)
{
    openLinked(40);
    // The edit lock is held first, so its own status does not arrive after the paste's.
    ASSERT_TRUE(store->ensureCanEdit());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& project = store->cloudSession().activeZavovozCloudProject();
            return project && project->hasUsableEditLock();
        },
        10'000));
    StoreLinkText::LinkTextEntries entries;
    for (qint64 row = 2; row <= 42; ++row)
        entries.append(
            { TableCell(TableRow(row), Tables::owners), row % 2 ? QStringLiteral("Bo") : QStringLiteral("Cy") });
    store->links().text().applyLinkedRecordText(entries, store->workbook().activeSheet());
    EXPECT_EQ(store->gridSession().bulkEditMessage(), "Linking 41 records...");
    ASSERT_TRUE(waitUntil([&] { return !store->gridSession().bulkEditMessage(); }, 10'000));
    EXPECT_EQ(store->statusText(), "Linked 41 records");
    EXPECT_EQ(lastUndoName(), "Link Records");
    const SpreadsheetSheet& projects = store->workbook().activeSheet();
    EXPECT_EQ(linksOf(store->workbook(), *projects.recordID(42), tables.ownersField), QList<QUuid> { tables.cy });
    EXPECT_EQ(linksOf(store->workbook(), tables.bo, tables.personProjectsField).size(), 20);

    // A result computed before an edit of the workbook is not adopted over it.
    QList<StoreLinkText::CloudLinkedTextDescriptor> descriptors;
    const StoreLinkText::LinkTextEntries again { { TableCell(TableRow(2), Tables::owners), QStringLiteral("Ana") } };
    descriptors.append(*store->links().text().cloudLinkedTextDescriptor(
        TableCell(TableRow(2), Tables::owners), QStringLiteral("Ana")));
    const qint64 revision = store->workbookRevision();
    const StoreLinkText::CloudLinkedTextResult early
        = StoreLinkText::resolveCloudLinkedText(store->workbook(), descriptors);
    store->editing().setCellValue(QStringLiteral("Apollo II"), ViewCell(2, Tables::projectName));
    store->links().text().applyCloudLinkedTextResult(early, again, store->workbook().activeSheet(), revision);
    EXPECT_EQ(cell(*store, 2, Tables::projectName), "Apollo II");
    EXPECT_EQ(linksOf(store->workbook(), tables.apollo, tables.ownersField), QList<QUuid> { tables.ana });

    saveNow(*store);
    const Workbook saved = storedProject(id);
    EXPECT_EQ(linksOf(saved, *projects.recordID(41), tables.ownersField), QList<QUuid> { tables.bo });
    EXPECT_EQ(Tables::text(saved, tables.projects.id(), tables.apollo, Tables::projectName), "Apollo II");
}

} // namespace
} // namespace zavovoz::testing
