// Link lists of record cells and the relationship changes that end every link edit, on real
// project files (three linked tables) and on a cloud project's workbook: where a cell's
// targets come from, the list arithmetic with its inverse mirroring, the derived cells
// refreshed both ways and through chained lookups, and the undo step of a change.
#include "EventLoopWait.h"
#include "Links/LinkedRecordNames.h"
#include "Links/RecordLinkLists.h"
#include "Store/Links/StoreLinkLists.h"
#include "StoreFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/LinkedTablesFixture.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using Change = StoreLinkLists::LinkedRecordRelationshipChange;
using Tables = LinkedTablesFixture;

// Equal numbers give equal ids, so expected lists can be written out by hand. The number is padded
// with zeros to twelve decimal digits: id(10) ends in 000000000010, not in a hexadecimal
// 00000000000a.
QUuid id(int number)
{
    return QUuid(QStringLiteral("00000000-0000-7000-8000-%1").arg(number, 12, 10, QLatin1Char('0')));
}

// Tests of this fixture follow the order of a real link edit: the lists change first, in the file
// or in the cloud workbook, and the refresh then derives the shown cells from them.
class StoreLinksRelationships : public StoreFixture {
protected:
    // Asked of the store on each call, so it stays right in tests that replace `store` partway.
    StoreLinks& links() { return store->links(); }
    // Reads the workbook the store holds now. A list changed only in the file does not show here
    // until a refresh has run.
    QString shown(const QUuid& tableID, const QUuid& recordID, qint64 column) const
    {
        return Tables::text(store->workbook(), tableID, recordID, column);
    }
    // The library project of the tables, open with its whole workbook.
    QUuid openLibraryProject()
    {
        const QUuid projectID = repository->createProject(tables.workbook());
        openLoaded(projectID);
        return projectID;
    }
    // The lists replaced in the file, as a local link edit does before it refreshes.
    void replaceStored(const QUuid& projectID, const QList<LinkedRecordReplacement>& replacements)
    {
        // Touches only the file. The store's workbook keeps its old cells, which is what lets a
        // test see the effect of the refresh that follows.
        repository->replaceLinkedRecords(replacements, projectID);
    }
    // The project as a fresh repository reads it from its file.
    Workbook reopened(const QUuid& projectID) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID);
    }
    // Apollo's Owners and the Projects cells of the three people, in the workbook given.
    static QStringList ownerCells(const Workbook& workbook, const Tables& tables)
    {
        // Every expected list follows this order: Apollo's Owners, then Projects of Ana, Bo and
        // Cy. With Ana as the only owner that reads "Ana", "Apollo", "", "".
        return { Tables::text(workbook, tables.projects.id(), tables.apollo, Tables::owners),
            Tables::text(workbook, tables.people.id(), tables.ana, Tables::personProjects),
            Tables::text(workbook, tables.people.id(), tables.bo, Tables::personProjects),
            Tables::text(workbook, tables.people.id(), tables.cy, Tables::personProjects) };
    }
    // What the store shows and what the file holds agree, and are `expected`.
    void expectOwnerCells(const QUuid& projectID, const QStringList& expected)
    {
        EXPECT_EQ(ownerCells(store->workbook(), tables), expected);
        EXPECT_EQ(ownerCells(reopened(projectID), tables), expected);
    }
    // The step is copied: replaying it replaces the stack that holds it.
    void undo()
    {
        // The stack must not be empty here, since last() has no answer for an empty list.
        const SheetCommand step = store->undoStack().last();
        // A failed ASSERT leaves only this helper, not the test that called it, so callers go on
        // to their own checks. True does not mean that the links were restored: a refused restore
        // also passes here and is told by its alert.
        ASSERT_TRUE(storeAreas(*store).undoHistory().undo(step));
    }
    void redo()
    {
        const SheetCommand step = store->redoStack().last();
        ASSERT_TRUE(storeAreas(*store).undoHistory().redo(step));
    }

    // One set of record and field ids serves the whole test, so the ids in a project made from
    // these tables match the ones the checks ask for.
    Tables tables;
};

// A list is found by its pair of source record and field. Other pairs keep their content and their
// place, and a pair without targets has no entry at all.
TEST(StoreLinksLists, SetKeepsFirstOccurrencesAndAnEmptyListRemovesTheEntry)
{
    const QUuid a = id(1), b = id(2), source = id(10), field = id(11), other = id(12);
    const struct Case {
        const char* what;
        QList<WorkbookRecordLink> links;
        QList<QUuid> targets;
        QList<WorkbookRecordLink> expected;
        QList<QUuid> readBack; // what recordLinkTargets answers for the pair afterwards
    } cases[] = {
        { "repeats dropped", {}, { a, b, a }, { { source, field, { a, b } } }, { a, b } },
        { "replaced in place", { { other, field, { a } }, { source, field, { a } } }, { b },
            { { other, field, { a } }, { source, field, { b } } }, { b } },
        { "emptied entry removed", { { source, field, { a } }, { other, field, { b } } }, {},
            { { other, field, { b } } }, {} },
        { "empty list on a missing entry", { { other, field, { b } } }, {}, { { other, field, { b } } }, {} },
        { "only the first entry of the pair", { { source, field, { a } }, { source, field, { b } } }, { a, b },
            { { source, field, { a, b } }, { source, field, { b } } }, { a, b } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setter edits the list in place, so each case works on a copy.
        QList<WorkbookRecordLink> links = c.links;
        RecordLinkLists::setRecordLinkTargets(links, source, field, c.targets);
        EXPECT_EQ(links, c.expected);
        // Reading stops at the first entry of a pair, as writing does. In the last case the second
        // entry still holds { b }, yet the answer is { a, b }. A pair without an entry reads as an
        // empty list.
        EXPECT_EQ(RecordLinkLists::recordLinkTargets(links, source, field), c.readBack);
    }
}

TEST(StoreLinksLists, SyncMirrorsOnlyTheTargetsLostAndGained)
{
    const QUuid a = id(1), b = id(2), c = id(3), source = id(10), other = id(12), inverse = id(13);
    // Both inverse lists name the source at the start, b's in second place, so a needless removal
    // and re-adding of b would show up as a changed list or a changed entry.
    QList<WorkbookRecordLink> links = { { a, inverse, { source } }, { b, inverse, { other, source } } };
    // From { a, b } to { b, c }: a is lost, and its entry goes because the source was its only
    // target; b is on both sides and is left alone; c is gained and gets a new entry at the end.
    RecordLinkLists::syncInverseRecordLinks(links, source, inverse, { a, b }, { b, c });
    EXPECT_EQ(links, (QList<WorkbookRecordLink> { { b, inverse, { other, source } }, { c, inverse, { source } } }));

    // Entries of the same pair are merged in order of first occurrence: { b, c } followed by { c,
    // source, b } adds only source, giving { b, c, source }.
    const QHash<LinkedRecordTargetEndpoint, QList<QUuid>> graph = RecordLinkLists::linkTargetGraph(
        { { a, inverse, { b, c } }, { b, inverse, {} }, { a, inverse, { c, source, b } } });
    EXPECT_EQ(graph.value({ a, inverse }), (QList<QUuid> { b, c, source }));
    // Checked apart from the value, because value() also answers an empty list for a key that is
    // missing. An entry with no targets keeps its key in the graph.
    EXPECT_TRUE(graph.contains({ b, inverse }));
    EXPECT_TRUE(graph.value({ b, inverse }).isEmpty());
}

TEST(StoreLinksLists, NamesAndDisplayColumn)
{
    // Text is split at commas, each piece is trimmed and blank pieces are dropped, so "Alice ,,
    // Bob,\n" gives two names. Where one link is allowed the split still happens and the first
    // name is kept. "bo" and "Bo" remain two names: case is not folded at this step.
    const struct Case {
        QString text;
        bool allowsMultiple;
        QStringList names;
    } cases[] = {
        { QStringLiteral("Alice ,, Bob,\n"), true, { QStringLiteral("Alice"), QStringLiteral("Bob") } },
        { QStringLiteral("Alice ,, Bob,\n"), false, { QStringLiteral("Alice") } },
        { QStringLiteral(""), true, {} },
        { QStringLiteral(" , ,\t,"), true, {} },
        { QStringLiteral("bo, Bo"), true, { QStringLiteral("bo"), QStringLiteral("Bo") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkedRecordNames::linkedRecordNames(c.text, c.allowsMultiple), c.names) << c.text.toStdString();

    const Tables tables;
    LinkedRecordFieldOptions options(tables.people.id(), std::nullopt, true, tables.teamField);
    EXPECT_EQ(LinkedRecordNames::displayColumn(options, tables.people), Tables::team);
    // An id that matches no field of the table falls back to column 1, the same answer as having
    // no display field set.
    options.displayFieldID = QUuid::createUuid(); // deleted from the table
    EXPECT_EQ(LinkedRecordNames::displayColumn(options, tables.people), 1);
    options.displayFieldID.reset();
    EXPECT_EQ(LinkedRecordNames::displayColumn(options, tables.people), 1);
}

TEST_F(StoreLinksRelationships, CurrentTargetsComeFromTheProjectDatabaseOrTheCloudWorkbook)
{
    // No project: no links, even when the workbook lists some.
    storeContext(*store).setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    EXPECT_TRUE(links().lists().linkedTargetRecordIDs(tables.apollo, tables.ownersField).isEmpty());

    openLibraryProject();
    // The library case: the answer comes from the project's stored links.
    EXPECT_EQ(links().lists().linkedTargetRecordIDs(tables.apollo, tables.ownersField), QList<QUuid> { tables.ana });
    // The inverse side is read from the stored row of the other end.
    EXPECT_EQ(
        links().lists().linkedTargetRecordIDs(tables.ana, tables.personProjectsField), QList<QUuid> { tables.apollo });
    // A failing read (a record the file does not hold) counts as unlinked, with no alert.
    EXPECT_TRUE(links().lists().linkedTargetRecordIDs(QUuid::createUuid(), tables.ownersField).isEmpty());
    EXPECT_FALSE(store->alertMessage().has_value());
}

TEST_F(StoreLinksRelationships, CloudTargetsAreTheWorkbookLists)
{
    openCloudProject();
    // Set after the cloud project is opened, because the lists of this workbook are the only
    // source of targets there. Both sides are filled in so that the inverse field can be read
    // directly.
    storeContext(*store).setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    EXPECT_EQ(
        links().lists().linkedTargetRecordIDs(tables.ana, tables.personProjectsField), QList<QUuid> { tables.apollo });
    // Bo is passed twice and kept once, in first place.
    links().lists().setWorkbookRecordLinkTargets(
        tables.apollo, tables.ownersField, { tables.bo, tables.bo, tables.cy });
    EXPECT_EQ(links().lists().linkedTargetRecordIDs(tables.apollo, tables.ownersField),
        (QList<QUuid> { tables.bo, tables.cy }));
    // The one-pair writer mirrors nothing.
    EXPECT_EQ(
        links().lists().linkedTargetRecordIDs(tables.ana, tables.personProjectsField), QList<QUuid> { tables.apollo });
}

TEST_F(StoreLinksRelationships, ChangeRewritesBothSidesAndTheLookupsThatReadThem)
{
    const QUuid projectID = openLibraryProject();
    // The file has to be changed before the refresh, which reads a library project's links from
    // it.
    replaceStored(projectID, { { tables.red, tables.leadField, { tables.cy } } });
    // A change holds the source record, the field, the old targets and the new ones. Red had no
    // lead, so the old list is empty.
    links().lists().refreshAfterRelationshipChanges({ { tables.red, tables.leadField, {}, { tables.cy } } });
    // Teams' change reaches People through "Team lead", then Projects through "Owner team
    // leads", although Projects comes first in the workbook.
    EXPECT_EQ(shown(tables.teams.id(), tables.red, Tables::lead), QStringLiteral("Cy"));
    // Ana is in Red, so her lookup takes Red's new lead.
    EXPECT_EQ(shown(tables.people.id(), tables.ana, Tables::teamLead), QStringLiteral("Cy"));
    // Two steps from the edited field: Apollo is owned by Ana, and her "Team lead" must be
    // refreshed before this cell can pick up "Cy".
    EXPECT_EQ(shown(tables.projects.id(), tables.apollo, Tables::ownerTeamLeads), QStringLiteral("Cy"));

    replaceStored(projectID, { { tables.apollo, tables.ownersField, { tables.bo, tables.cy } } });
    // The old list matters as much as the new one: the file no longer ties Ana to Apollo, and the
    // change still names her as a record whose Projects cell is out of date.
    links().lists().refreshAfterRelationshipChanges(
        { { tables.apollo, tables.ownersField, { tables.ana }, { tables.bo, tables.cy } } });
    EXPECT_EQ(shown(tables.projects.id(), tables.apollo, Tables::owners), QStringLiteral("Bo, Cy"));
    EXPECT_EQ(shown(tables.people.id(), tables.bo, Tables::personProjects), QStringLiteral("Apollo"));
    EXPECT_EQ(shown(tables.people.id(), tables.cy, Tables::personProjects), QStringLiteral("Apollo"));
    // The former target's inverse cell is emptied: its cell goes.
    EXPECT_FALSE(store->workbook().sheets().at(1).cells().contains(CellAddress(2, Tables::personProjects)));
    // Neither Bo nor Cy has a team, so the lookup through them is empty now.
    EXPECT_EQ(shown(tables.projects.id(), tables.apollo, Tables::ownerTeamLeads), QString());
}

TEST_F(StoreLinksRelationships, RefreshResultListsOnlyChangedCellsButWritesEveryVisitedTable)
{
    // The link is removed in the file alone, so Apollo's Owners and Ana's Projects are stale when
    // the refresh starts.
    const QUuid projectID = openLibraryProject();
    replaceStored(projectID, { { tables.apollo, tables.ownersField, {} } });
    const qint64 revision = store->workbookRevision();
    // The records to visit are given per table, and the result gives the changed cells per table.
    // Zephyr, Bo and Blue are visited too but come out the same, so they must not be listed.
    const LinkedRecordDerivedRefresh::Result result
        = links().lists().refreshDerivedCells({ { tables.projects.id(), { tables.apollo, tables.zephyr } },
            { tables.people.id(), { tables.ana, tables.bo } }, { tables.teams.id(), { tables.blue } } });
    // Apollo's Owners and Ana's Projects emptied; nothing of Teams changed.
    EXPECT_EQ(result.value(tables.projects.id()), (QSet<CellAddress> { CellAddress(2, Tables::owners) }));
    EXPECT_EQ(result.value(tables.people.id()), (QSet<CellAddress> { CellAddress(2, Tables::personProjects) }));
    // A table without changes is left out of the result instead of being given an empty set.
    EXPECT_FALSE(result.contains(tables.teams.id()));
    // One revision for each of the three tables visited, Teams included although none of its cells
    // changed.
    EXPECT_EQ(store->workbookRevision(), revision + 3);
}

TEST_F(StoreLinksRelationships, NothingChangesWithoutAProject)
{
    storeContext(*store).setWorkbook(tables.workbook());
    // Taken after the workbook is set, so that only the two calls below could move it.
    const qint64 revision = store->workbookRevision();
    links().lists().refreshAfterRelationshipChanges({ { tables.apollo, tables.ownersField, {}, { tables.bo } } });
    EXPECT_TRUE(links().lists().refreshDerivedCells({ { tables.projects.id(), { tables.apollo } } }).isEmpty());
    // An equal revision shows that the workbook was not written at all, not even with the same
    // content.
    EXPECT_EQ(store->workbookRevision(), revision);
}

TEST_F(StoreLinksRelationships, CloudChangeRefreshesFromTheWorkbookListsAndTheUndoStepKeepsOrder)
{
    openCloudProject();
    storeContext(*store).setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    // A copy: the edits below reach the store only with the setWorkbook call further down.
    QList<WorkbookRecordLink> lists = store->workbook().recordLinks();
    // This writes Apollo's own list only. The other ends need the separate sync that follows.
    RecordLinkLists::setRecordLinkTargets(lists, tables.apollo, tables.ownersField, { tables.bo });
    RecordLinkLists::syncInverseRecordLinks(
        lists, tables.apollo, tables.personProjectsField, { tables.ana }, { tables.bo });
    Workbook workbook = store->workbook();
    workbook.setRecordLinks(lists);
    // Must come before the refresh, which in a cloud project derives the cells from these lists.
    // Both sides are in place by now: Ana's list has lost Apollo and Bo's has gained it.
    storeContext(*store).setWorkbook(workbook);
    const QList<Change> changes = { { tables.apollo, tables.ownersField, { tables.ana }, { tables.bo } } };
    links().lists().refreshAfterRelationshipChanges(changes);
    EXPECT_EQ(shown(tables.projects.id(), tables.apollo, Tables::owners), QStringLiteral("Bo"));
    EXPECT_EQ(shown(tables.people.id(), tables.bo, Tables::personProjects), QStringLiteral("Apollo"));
    EXPECT_EQ(shown(tables.people.id(), tables.ana, Tables::personProjects), QString());

    // The same targets in the same order record nothing; another order is a step of its own.
    links().lists().recordLinkChangeUndo(
        { { tables.zephyr, tables.ownersField, { tables.ana }, { tables.ana } } }, QStringLiteral("Link Records"));
    // Old and new are both { ana } here, so no step is made, not even an empty one.
    EXPECT_TRUE(store->undoStack().isEmpty());
    // Three changes go in and two are kept: Apollo's from { ana } to { bo } and Zephyr's change of
    // order. The last, { cy } to { cy }, is dropped without costing the others their place.
    links().lists().recordLinkChangeUndo(changes
            + QList<Change> { { tables.zephyr, tables.ownersField, { tables.ana, tables.bo },
                                  { tables.bo, tables.ana } },
                { tables.zephyr, tables.ownersField, { tables.cy }, { tables.cy } } },
        QStringLiteral("Link Records"));
    // Stops the test if no step was recorded, since first() below needs one.
    ASSERT_EQ(store->undoStack().size(), 1);
    const SheetCommand& step = store->undoStack().first();
    EXPECT_EQ(step.actionName, QStringLiteral("Link Records"));
    EXPECT_EQ(step.oldLinkReplacements,
        (QList<LinkedRecordReplacement> { { tables.apollo, tables.ownersField, { tables.ana } },
            { tables.zephyr, tables.ownersField, { tables.ana, tables.bo } } }));
    EXPECT_EQ(step.newLinkReplacements,
        (QList<LinkedRecordReplacement> { { tables.apollo, tables.ownersField, { tables.bo } },
            { tables.zephyr, tables.ownersField, { tables.bo, tables.ana } } }));
    // A link step carries lists and no cells, because the shown text can be derived again from the
    // lists.
    EXPECT_TRUE(step.oldCells.isEmpty() && step.newCells.isEmpty() && step.oldSheetCells.isEmpty());
}

TEST_F(StoreLinksRelationships, TypedLinksKeepBothSidesInStepThroughUndoAndRedoAfterReopening)
{
    const QUuid projectID = openLibraryProject();
    const QStringList before = { QStringLiteral("Ana"), QStringLiteral("Apollo"), QString(), QString() };
    const QStringList after
        = { QStringLiteral("Bo, Cy"), QString(), QStringLiteral("Apollo"), QStringLiteral("Apollo") };
    const QStringList cleared = { QString(), QString(), QString(), QString() };
    expectOwnerCells(projectID, before);

    // Row 2 of the active Projects sheet is Apollo. The typed names are resolved to records, and
    // the new list takes the place of Ana instead of being added to her.
    store->editing().setCellValue(QStringLiteral("Bo, Cy"), ViewCell(2, Tables::owners));
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated linked records"));
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Link Records"));
    expectOwnerCells(projectID, after);
    // The lists went to the file through the link writes: nothing is left for a full save.
    EXPECT_FALSE(store->projectDirtySet().requiresFullSave);

    undo();
    EXPECT_FALSE(store->alertMessage().has_value()) << store->alertMessage().value_or(QString()).toStdString();
    EXPECT_EQ(store->statusText(), QStringLiteral("Undid Link Records"));
    expectOwnerCells(projectID, before);
    EXPECT_FALSE(store->projectDirtySet().requiresFullSave);
    redo();
    expectOwnerCells(projectID, after);

    // Empty text in a link cell removes its links, and this is a step of its own with its own
    // name.
    store->editing().setCellValue(QString(), ViewCell(2, Tables::owners));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared linked records"));
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear Links"));
    expectOwnerCells(projectID, cleared);
    // Takes back the clearing only, so the cells return to Bo and Cy and not to the first owner,
    // Ana.
    undo();
    expectOwnerCells(projectID, after);
}

TEST_F(StoreLinksRelationships, EditingTheInverseSideRewritesTheOtherEnd)
{
    const QUuid projectID = openLibraryProject();
    Workbook workbook = store->workbook();
    // The edit below addresses a cell by row and column of the active sheet, so People has to be
    // active first.
    workbook.setActiveSheetIndex(1); // People
    storeContext(*store).setWorkbook(workbook);
    // Bo's Projects are the inverse of Owners: Apollo gains Bo as an owner, after Ana.
    store->editing().setCellValue(QStringLiteral("apollo, Zephyr"), ViewCell(3, Tables::personProjects));
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated linked records"));
    // Checks the store and the file alike. The loop variable hides the fixture's helper of the
    // same name, hence the calls to Tables::text. "apollo" was typed in lower case and is shown as
    // the record's own name.
    for (const Workbook& shown : { store->workbook(), reopened(projectID) }) {
        EXPECT_EQ(Tables::text(shown, tables.projects.id(), tables.apollo, Tables::owners), QStringLiteral("Ana, Bo"));
        EXPECT_EQ(Tables::text(shown, tables.projects.id(), tables.zephyr, Tables::owners), QStringLiteral("Bo"));
        EXPECT_EQ(Tables::text(shown, tables.people.id(), tables.bo, Tables::personProjects),
            QStringLiteral("Apollo, Zephyr"));
    }
}

TEST_F(StoreLinksRelationships, ClearingLinkListsGoesThroughTheTableEditEngine)
{
    const QUuid projectID = openLibraryProject();
    // Gives Zephyr a link that the clearing does not name, so the checks can tell a clearing of
    // the given pairs from a clearing of the whole field.
    store->editing().setCellValue(QStringLiteral("Bo"), ViewCell(3, Tables::owners));
    // The pairs lie in two tables, Projects and People, and go through one call.
    store->links().lists().clearLinkedRecords(
        { { tables.apollo, tables.ownersField }, { tables.ana, tables.teamField } });
    // The clearing may finish after the call has returned, and the status text is the sign that it
    // has. Reading the cells earlier could show the old links. On a timeout the test ends here.
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Cleared linked records"); }, 30000));
    for (const Workbook& shown : { store->workbook(), reopened(projectID) }) {
        EXPECT_EQ(Tables::text(shown, tables.projects.id(), tables.apollo, Tables::owners), QString());
        // Not among the pairs given: it is emptied as the inverse of Apollo's Owners.
        EXPECT_EQ(Tables::text(shown, tables.people.id(), tables.ana, Tables::personProjects), QString());
        EXPECT_EQ(Tables::text(shown, tables.people.id(), tables.ana, Tables::team), QString());
        EXPECT_EQ(Tables::text(shown, tables.projects.id(), tables.zephyr, Tables::owners), QStringLiteral("Bo"));
    }
    ASSERT_FALSE(store->undoStack().isEmpty());
    // One undo brings back both cleared fields. The earlier edit of Zephyr is a separate step and
    // stays, so Bo still shows "Zephyr".
    undo();
    expectOwnerCells(
        projectID, { QStringLiteral("Ana"), QStringLiteral("Apollo"), QStringLiteral("Zephyr"), QString() });
    EXPECT_EQ(Tables::text(reopened(projectID), tables.people.id(), tables.ana, Tables::team), QStringLiteral("Red"));
}

TEST_F(StoreLinksRelationships, ClearingNothingOrOutsideALibraryProjectChangesNothing)
{
    openCloudProject();
    storeContext(*store).setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    const qint64 revision = store->workbookRevision();
    const QString status = store->statusText();
    // The pair does hold a link in this workbook, so it is the kind of project that makes the call
    // do nothing.
    store->links().lists().clearLinkedRecords({ { tables.apollo, tables.ownersField } });
    EXPECT_EQ(store->workbookRevision(), revision);
    EXPECT_EQ(store->statusText(), status);

    // Ends the cloud project first, so that the second half runs as a library project.
    store->cloudSession().setActiveZavovozCloudProject(std::nullopt);
    openLibraryProject();
    const qint64 opened = store->workbookRevision();
    store->links().lists().clearLinkedRecords({});
    // Clearing can finish later through the event loop, so the loop runs for a while before the
    // checks to let any late change appear.
    runEventLoop(50);
    EXPECT_EQ(store->workbookRevision(), opened);
    EXPECT_TRUE(store->undoStack().isEmpty());
}

TEST_F(StoreLinksRelationships, RestoringInACloudProjectMirrorsTheInverseListsBothWays)
{
    openCloudProject();
    storeContext(*store).setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    // A replacement carries only the new list. The old owner, Ana, has to be found in the
    // workbook's current list for Apollo to be taken out of hers.
    ASSERT_TRUE(store->links().lists().applyLinkReplacements(
        { { tables.apollo, tables.ownersField, { tables.bo, tables.cy } } }));
    // Reads the store's workbook anew on each call, so the same helper serves after the second
    // replacement too.
    const auto inverse = [&](const QUuid& person) {
        return RecordLinkLists::recordLinkTargets(store->workbook().recordLinks(), person, tables.personProjectsField);
    };
    EXPECT_TRUE(inverse(tables.ana).isEmpty());
    EXPECT_EQ(inverse(tables.bo), QList<QUuid> { tables.apollo });
    EXPECT_EQ(inverse(tables.cy), QList<QUuid> { tables.apollo });
    EXPECT_EQ(ownerCells(store->workbook(), tables),
        (QStringList { QStringLiteral("Bo, Cy"), QString(), QStringLiteral("Apollo"), QStringLiteral("Apollo") }));
    // Unlike in a library project, where the link writes go straight to the file, the changed
    // lists here still wait for a full save.
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
    EXPECT_TRUE(store->isDirty());

    // The old list back: Apollo leaves Bo's and Cy's lists and comes back to Ana's.
    ASSERT_TRUE(
        store->links().lists().applyLinkReplacements({ { tables.apollo, tables.ownersField, { tables.ana } } }));
    EXPECT_EQ(inverse(tables.ana), QList<QUuid> { tables.apollo });
    EXPECT_TRUE(inverse(tables.bo).isEmpty() && inverse(tables.cy).isEmpty());
    // A field without an inverse field restores only its own list.
    ASSERT_TRUE(store->links().lists().applyLinkReplacements({ { tables.red, tables.leadField, { tables.cy } } }));
    EXPECT_EQ(RecordLinkLists::recordLinkTargets(store->workbook().recordLinks(), tables.red, tables.leadField),
        QList<QUuid> { tables.cy });
    // Bo's and Cy's emptied lists leave no entries behind, otherwise the count would be higher.
    // Red's new list is one of the four.
    EXPECT_EQ(store->workbook().recordLinks().size(), 4);
}

TEST_F(StoreLinksRelationships, ARefusedRestoreLeavesTheLinksAsTheyWere)
{
    const QUuid projectID = openLibraryProject();
    const Workbook shownBefore = store->workbook();
    // A target the file does not hold makes the replacement fail as one transaction.
    SheetCommand step;
    // Undo applies the old lists. The first replacement is valid and the second has an unknown
    // target, so the test shows that a good one is not kept when a later one fails.
    step.oldLinkReplacements = QList<LinkedRecordReplacement> { { tables.apollo, tables.ownersField, { tables.bo } },
        { tables.zephyr, tables.ownersField, { QUuid::createUuid() } } };
    step.newLinkReplacements = QList<LinkedRecordReplacement> { { tables.apollo, tables.ownersField, { tables.ana } },
        { tables.zephyr, tables.ownersField, {} } };
    step.actionName = QStringLiteral("Link Records");
    // Puts the hand-made step on the stack, where undo() takes it as the last one.
    storeAreas(*store).undoHistory().recordUndoCommand(step);
    undo();
    EXPECT_EQ(store->alertMessage(), QStringLiteral("The linked records could not be updated."));
    EXPECT_EQ(store->workbook().recordLinks(), shownBefore.recordLinks());
    // Apollo still has Ana, in the store and in the file, although its own replacement to Bo could
    // have been made.
    expectOwnerCells(projectID, { QStringLiteral("Ana"), QStringLiteral("Apollo"), QString(), QString() });
    EXPECT_EQ(repository->loadRecordLinks(projectID).targetIDs(tables.zephyr, tables.ownersField), QList<QUuid> {});
}

TEST_F(StoreLinksRelationships, NamesTypedIntoACloudLinkCellLinkOnlyExistingRecordsAndNameTheRest)
{
    // `linked`, `status`, `undo` and `formula` are the state after the edit. If no name matches,
    // the old link stays and no step is recorded; if some match, they replace the old links: "Xa,
    // bo, Yb" drops Ana, links Bo and counts 2 misses. Text without any name, such as " , ",
    // counts as clearing and not as a miss.
    const struct Case {
        const char* what;
        QString typed;
        bool targetDeleted;
        QList<QUuid> linked;
        QString status;
        QString undo;
        QString formula;
    } cases[] = {
        { "one name without a record keeps the links", QStringLiteral("Zed"), false, { tables.ana },
            QStringLiteral("No record named \u201CZed\u201D in People"), QString(), QStringLiteral("Ana") },
        { "two of three unmatched, the third linked in place of the old", QStringLiteral("Xa, bo, Yb"), false,
            { tables.bo }, QStringLiteral("2 names had no match in People"), QStringLiteral("Link Records"),
            QStringLiteral("Bo") },
        { "blank text clears", QStringLiteral(" , "), false, {}, QStringLiteral("Cleared linked records"),
            QStringLiteral("Clear Links"), QString() },
        { "a deleted target table", QStringLiteral("Ana, Bo"), true, { tables.ana },
            QStringLiteral("2 names had no match in the linked table"), QString(), QStringLiteral("Ana") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so the undo stack and status text of the one before cannot
        // satisfy its checks.
        store = builder().build();
        openCloudProject();
        storeContext(*store).setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
        // Old and new targets are the same: nothing is relinked, the call only fills the derived
        // cell from the list.
        links().lists().refreshAfterRelationshipChanges(
            { { tables.apollo, tables.ownersField, { tables.ana }, { tables.ana } } }); // the cell shows Ana
        ASSERT_EQ(shown(tables.projects.id(), tables.apollo, Tables::owners), QStringLiteral("Ana"));
        if (c.targetDeleted) {
            Workbook workbook = store->workbook();
            // Removing People leaves the link field pointing at a table that is gone, so the
            // status text has no table name to show.
            workbook.mutableSheets().removeAt(*workbook.indexOfSheet(tables.people.id()));
            storeContext(*store).setWorkbook(workbook);
        }

        store->editing().setCellValue(c.typed, ViewCell(2, Tables::owners));

        EXPECT_EQ(store->statusText(), c.status);
        // An empty name stands for "no step recorded", which also avoids calling last() on an
        // empty stack.
        EXPECT_EQ(store->undoStack().isEmpty() ? QString() : store->undoStack().last().actionName, c.undo);
        EXPECT_EQ(links().lists().linkedTargetRecordIDs(tables.apollo, tables.ownersField), c.linked);
        // Shows what is linked and not what was typed: "Xa, bo, Yb" ends as "Bo", and a refused
        // "Zed" goes back to "Ana".
        EXPECT_EQ(store->gridSession().formulaText(), c.formula);
        // Names without a record make none in a cloud project.
        if (!c.targetDeleted) {
            // Skipped when People was removed, because index 1 would then no longer be that table.
            EXPECT_EQ(store->workbook().sheets().at(1).recordIDs(), tables.people.recordIDs());
        }
    }
}

} // namespace
} // namespace zavovoz::testing
