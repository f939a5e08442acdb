// Link lists of record cells and the relationship changes that end every link edit, on real
// project files (three linked tables) and on a cloud project's workbook: where a cell's
// targets come from, the list arithmetic with its inverse mirroring, the derived cells
// refreshed both ways and through chained lookups, and the undo step of a change.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Store/Links/StoreLinks.h"
#include "TestSupport/LinkedTablesFixture.h"

namespace zavovoz::testing {
namespace {

using Change = StoreLinks::LinkedRecordRelationshipChange;
using Tables = LinkedTablesFixture;

QUuid id(int number)
{
    return QUuid(QStringLiteral("00000000-0000-7000-8000-%1").arg(number, 12, 10, QLatin1Char('0')));
}

class StoreLinksRelationships : public StoreFixture {
protected:
    StoreLinks& links() { return store->links(); }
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
        repository->replaceLinkedRecords(replacements, projectID);
    }

    Tables tables;
};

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
        QList<WorkbookRecordLink> links = c.links;
        StoreLinks::setRecordLinkTargets(links, source, field, c.targets);
        EXPECT_EQ(links, c.expected);
        EXPECT_EQ(StoreLinks::recordLinkTargets(links, source, field), c.readBack);
    }
}

TEST(StoreLinksLists, SyncMirrorsOnlyTheTargetsLostAndGained)
{
    const QUuid a = id(1), b = id(2), c = id(3), source = id(10), other = id(12), inverse = id(13);
    QList<WorkbookRecordLink> links = { { a, inverse, { source } }, { b, inverse, { other, source } } };
    StoreLinks::syncInverseRecordLinks(links, source, inverse, { a, b }, { b, c });
    EXPECT_EQ(links, (QList<WorkbookRecordLink> { { b, inverse, { other, source } }, { c, inverse, { source } } }));

    const QHash<LinkedRecordTargetEndpoint, QList<QUuid>> graph = StoreLinks::linkTargetGraph(
        { { a, inverse, { b, c } }, { b, inverse, {} }, { a, inverse, { c, source, b } } });
    EXPECT_EQ(graph.value({ a, inverse }), (QList<QUuid> { b, c, source }));
    EXPECT_TRUE(graph.contains({ b, inverse }));
    EXPECT_TRUE(graph.value({ b, inverse }).isEmpty());
}

TEST(StoreLinksLists, NamesAndDisplayColumn)
{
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
        EXPECT_EQ(StoreLinks::linkedRecordNames(c.text, c.allowsMultiple), c.names) << c.text.toStdString();

    const Tables tables;
    LinkedRecordFieldOptions options(tables.people.id(), std::nullopt, true, tables.teamField);
    EXPECT_EQ(StoreLinks::displayColumn(options, tables.people), Tables::team);
    options.displayFieldID = QUuid::createUuid(); // deleted from the table
    EXPECT_EQ(StoreLinks::displayColumn(options, tables.people), 1);
    options.displayFieldID.reset();
    EXPECT_EQ(StoreLinks::displayColumn(options, tables.people), 1);
}

TEST_F(StoreLinksRelationships, CurrentTargetsComeFromTheProjectDatabaseOrTheCloudWorkbook)
{
    // No project: no links, even when the workbook lists some.
    store->setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    EXPECT_TRUE(links().linkedTargetRecordIDs(tables.apollo, tables.ownersField).isEmpty());

    openLibraryProject();
    EXPECT_EQ(links().linkedTargetRecordIDs(tables.apollo, tables.ownersField), QList<QUuid> { tables.ana });
    // The inverse side is read from the stored row of the other end.
    EXPECT_EQ(links().linkedTargetRecordIDs(tables.ana, tables.personProjectsField), QList<QUuid> { tables.apollo });
    // A failing read (a record the file does not hold) counts as unlinked, with no alert.
    EXPECT_TRUE(links().linkedTargetRecordIDs(QUuid::createUuid(), tables.ownersField).isEmpty());
    EXPECT_FALSE(store->alertMessage().has_value());
}

TEST_F(StoreLinksRelationships, CloudTargetsAreTheWorkbookLists)
{
    openCloudProject();
    store->setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    EXPECT_EQ(links().linkedTargetRecordIDs(tables.ana, tables.personProjectsField), QList<QUuid> { tables.apollo });
    links().setWorkbookRecordLinkTargets(tables.apollo, tables.ownersField, { tables.bo, tables.bo, tables.cy });
    EXPECT_EQ(
        links().linkedTargetRecordIDs(tables.apollo, tables.ownersField), (QList<QUuid> { tables.bo, tables.cy }));
    // The one-pair writer mirrors nothing.
    EXPECT_EQ(links().linkedTargetRecordIDs(tables.ana, tables.personProjectsField), QList<QUuid> { tables.apollo });
}

TEST_F(StoreLinksRelationships, ChangeRewritesBothSidesAndTheLookupsThatReadThem)
{
    const QUuid projectID = openLibraryProject();
    replaceStored(projectID, { { tables.red, tables.leadField, { tables.cy } } });
    links().refreshAfterRelationshipChanges({ { tables.red, tables.leadField, {}, { tables.cy } } });
    // Teams' change reaches People through "Team lead", then Projects through "Owner team
    // leads", although Projects comes first in the workbook.
    EXPECT_EQ(shown(tables.teams.id(), tables.red, Tables::lead), QStringLiteral("Cy"));
    EXPECT_EQ(shown(tables.people.id(), tables.ana, Tables::teamLead), QStringLiteral("Cy"));
    EXPECT_EQ(shown(tables.projects.id(), tables.apollo, Tables::ownerTeamLeads), QStringLiteral("Cy"));

    replaceStored(projectID, { { tables.apollo, tables.ownersField, { tables.bo, tables.cy } } });
    links().refreshAfterRelationshipChanges(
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
    const QUuid projectID = openLibraryProject();
    replaceStored(projectID, { { tables.apollo, tables.ownersField, {} } });
    const qint64 revision = store->workbookRevision();
    const LinkedRecordDerivedRefresh::Result result
        = links().refreshDerivedCells({ { tables.projects.id(), { tables.apollo, tables.zephyr } },
            { tables.people.id(), { tables.ana, tables.bo } }, { tables.teams.id(), { tables.blue } } });
    // Apollo's Owners and Ana's Projects emptied; nothing of Teams changed.
    EXPECT_EQ(result.value(tables.projects.id()), (QSet<CellAddress> { CellAddress(2, Tables::owners) }));
    EXPECT_EQ(result.value(tables.people.id()), (QSet<CellAddress> { CellAddress(2, Tables::personProjects) }));
    EXPECT_FALSE(result.contains(tables.teams.id()));
    EXPECT_EQ(store->workbookRevision(), revision + 3);
}

TEST_F(StoreLinksRelationships, NothingChangesWithoutAProject)
{
    store->setWorkbook(tables.workbook());
    const qint64 revision = store->workbookRevision();
    links().refreshAfterRelationshipChanges({ { tables.apollo, tables.ownersField, {}, { tables.bo } } });
    EXPECT_TRUE(links().refreshDerivedCells({ { tables.projects.id(), { tables.apollo } } }).isEmpty());
    EXPECT_EQ(store->workbookRevision(), revision);
}

TEST_F(StoreLinksRelationships, CloudChangeRefreshesFromTheWorkbookListsAndTheUndoStepKeepsOrder)
{
    openCloudProject();
    store->setWorkbook(tables.workbook(Tables::Mirroring::bothSides));
    QList<WorkbookRecordLink> lists = store->workbook().recordLinks();
    StoreLinks::setRecordLinkTargets(lists, tables.apollo, tables.ownersField, { tables.bo });
    StoreLinks::syncInverseRecordLinks(lists, tables.apollo, tables.personProjectsField, { tables.ana }, { tables.bo });
    Workbook workbook = store->workbook();
    workbook.setRecordLinks(lists);
    store->setWorkbook(workbook);
    const QList<Change> changes = { { tables.apollo, tables.ownersField, { tables.ana }, { tables.bo } } };
    links().refreshAfterRelationshipChanges(changes);
    EXPECT_EQ(shown(tables.projects.id(), tables.apollo, Tables::owners), QStringLiteral("Bo"));
    EXPECT_EQ(shown(tables.people.id(), tables.bo, Tables::personProjects), QStringLiteral("Apollo"));
    EXPECT_EQ(shown(tables.people.id(), tables.ana, Tables::personProjects), QString());

    // The same targets in the same order record nothing; another order is a step of its own.
    links().recordLinkChangeUndo(
        { { tables.zephyr, tables.ownersField, { tables.ana }, { tables.ana } } }, QStringLiteral("Link Records"));
    EXPECT_TRUE(store->undoStack().isEmpty());
    links().recordLinkChangeUndo(changes
            + QList<Change> { { tables.zephyr, tables.ownersField, { tables.ana, tables.bo },
                                  { tables.bo, tables.ana } },
                { tables.zephyr, tables.ownersField, { tables.cy }, { tables.cy } } },
        QStringLiteral("Link Records"));
    ASSERT_EQ(store->undoStack().size(), 1);
    const SheetCommand& step = store->undoStack().first();
    EXPECT_EQ(step.actionName, QStringLiteral("Link Records"));
    EXPECT_EQ(step.oldLinkReplacements,
        (QList<LinkedRecordReplacement> { { tables.apollo, tables.ownersField, { tables.ana } },
            { tables.zephyr, tables.ownersField, { tables.ana, tables.bo } } }));
    EXPECT_EQ(step.newLinkReplacements,
        (QList<LinkedRecordReplacement> { { tables.apollo, tables.ownersField, { tables.bo } },
            { tables.zephyr, tables.ownersField, { tables.bo, tables.ana } } }));
    EXPECT_TRUE(step.oldCells.isEmpty() && step.newCells.isEmpty() && step.oldSheetCells.isEmpty());
}

} // namespace
} // namespace zavovoz::testing
