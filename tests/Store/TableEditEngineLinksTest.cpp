// The bulk edit engine's link work on real project files: names matched to target records or
// made into new ones, one record for a name however often it is typed, the kinds that mix
// plain cells with link text, link clears, and the derived cells of both link sides after each.
#include "Formula/FormulaTestSheets.h"
#include "Persistence/ProjectContentFixture.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Store/EditEngine/TableEditEngine.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zavovoz::testing {
namespace {

using Fixture = ProjectContentFixture;

// The rich project: Projects.Owner links Apollo to Ada and Grace and Zeus to Grace, shown by
// People's names; People.Projects is its inverse, Projects.Owner age a lookup of the ages.
class EngineLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = repository.createProject(Fixture::richWorkbook());
        workbook = repository.loadWorkbook(project);
    }
    static QUuid apollo() { return Fixture::projectRecord(0); }
    static QUuid zeus() { return Fixture::projectRecord(1); }
    static QUuid owner() { return Fixture::projectsField(2); }
    static QUuid person(int index) { return Fixture::personRecord(index); }
    static LinkedRecordTextDescriptor names(const QUuid& record, QList<QString> typed)
    {
        const qint64 row = record == apollo() ? 2 : 3;
        return { CellAddress(row, 2), record, owner(), Fixture::peopleID(), Fixture::peopleField(1), std::move(typed) };
    }
    static CellClearDescriptor ownerCell(qint64 row)
    {
        return { CellAddress(row, 2), Fixture::projectRecord(int(row) - 2), owner() };
    }
    TableEditResult apply(TableEditCommandKind kind, const TableEditEngine::CancellationCheck& isCancelled = {})
    {
        TableEditCommand command;
        command.operationID = QUuid::createUuid();
        command.projectID = project;
        command.workbook = workbook;
        command.kind = std::move(kind);
        return engine.apply(command, isCancelled);
    }
    static QString shown(const Workbook& book, qsizetype table, qint64 row, qint64 column)
    {
        return book.sheets().at(table).rawValue(row, column);
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    TableEditEngine engine { repository.libraryPath() };
    QUuid project;
    Workbook workbook;
};

TEST_F(EngineLinks, TypedNamesLinkFoldedMatchesAndMakeOneRecordPerNewName)
{
    const TableEditResult result = apply(TableEditLinkedRecordText {
        { names(apollo(), { "ada", "LINUS", "Newton", "ada" }), names(zeus(), { "newton", "Hopper" }) } });

    // Every record row of People holds a created-at cell, so the new names take the rows below.
    ASSERT_EQ(result.newLinkReplacements.size(), 2);
    ASSERT_EQ(result.newLinkReplacements.at(1).targetRecordIDs.size(), 2);
    const QUuid newton = result.newLinkReplacements.at(1).targetRecordIDs.at(0);
    const QUuid hopper = result.newLinkReplacements.at(1).targetRecordIDs.at(1);
    const SpreadsheetSheet& people = result.workbook.sheets().at(0);
    const qint64 newtonRow = people.rowForRecordID(newton).value_or(0);
    EXPECT_EQ(newtonRow, 33);
    EXPECT_EQ(people.rawValue(newtonRow, 1), "Newton");
    EXPECT_EQ(people.rowForRecordID(hopper), newtonRow + 1);
    EXPECT_EQ(people.rowCountHint(), 54);
    EXPECT_EQ(result.oldLinkReplacements,
        (QList<LinkedRecordReplacement> {
            { apollo(), owner(), { person(0), person(1) } }, { zeus(), owner(), { person(1) } } }));
    EXPECT_EQ(result.newLinkReplacements,
        (QList<LinkedRecordReplacement> {
            { apollo(), owner(), { person(0), person(2), newton } }, { zeus(), owner(), { newton, hopper } } }));

    // Both sides and the lookup show the new links, in the result and in the reopened project.
    const Workbook stored = repository.loadWorkbook(project);
    for (const Workbook* book : { &result.workbook, &stored }) {
        EXPECT_EQ(shown(*book, 1, 2, 2), "Ada, Linus, Newton");
        EXPECT_EQ(shown(*book, 1, 3, 2), "Newton, Hopper");
        EXPECT_EQ(shown(*book, 0, 3, 11), ""); // Grace is on no project now
        QStringList newtonProjects = shown(*book, 0, newtonRow, 11).split(QStringLiteral(", "));
        newtonProjects.sort();
        EXPECT_EQ(newtonProjects, (QStringList { "Apollo", "Zeus" })); // in the stored link order
        EXPECT_EQ(shown(*book, 0, newtonRow + 1, 11), "Zeus");
        EXPECT_EQ(shown(*book, 1, 2, 3), "36, 3.5e1"); // the ages of Ada and Linus; Newton has none
    }
    EXPECT_EQ(shown(result.workbook, 0, newtonRow, 11), shown(stored, 0, newtonRow, 11));
    EXPECT_EQ(repository.loadRecordLinks(project).targetIDs(zeus(), owner()), (QList<QUuid> { newton, hopper }));
}

TEST_F(EngineLinks, NamesThatAllFailClearTheLinksAndNothingIsWrittenForNoNames)
{
    LinkedRecordTextDescriptor gone = names(apollo(), { "Ada" });
    gone.targetTableID = QUuid::createUuid(); // a table that was deleted meanwhile
    const TableEditResult cleared = apply(TableEditLinkedRecordText { { gone } });
    EXPECT_EQ(cleared.newLinkReplacements, (QList<LinkedRecordReplacement> { { apollo(), owner(), {} } }));
    EXPECT_TRUE(repository.loadRecordLinks(project).targetIDs(apollo(), owner()).isEmpty());
    EXPECT_EQ(shown(cleared.workbook, 1, 2, 2), "");

    workbook = repository.loadWorkbook(project);
    const TableEditResult none = apply(TableEditLinkedRecordText {});
    EXPECT_TRUE(none.newLinkReplacements.isEmpty());
    EXPECT_EQ(none.workbook, workbook);
}

TEST_F(EngineLinks, CancellingBeforeTheLastCellWritesNothing)
{
    int asked = 0;
    EXPECT_THROW(apply(TableEditLinkedRecordText { { names(apollo(), { "Newton" }), names(zeus(), { "Ada" }) } },
                     [&asked] { return ++asked == 3; }),
        CancellationError);
    const Workbook stored = repository.loadWorkbook(project);
    EXPECT_EQ(shown(stored, 0, 5, 1), "");
    EXPECT_EQ(repository.loadRecordLinks(project).targetIDs(zeus(), owner()), (QList<QUuid> { person(1) }));
}

TEST_F(EngineLinks, MixedEditsStoreTheCellsAndTheLinksTogether)
{
    // A title edited earlier and not saved yet goes with the bulk edit.
    SpreadsheetSheet projects = workbook.sheets().at(1);
    projects.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Zeus II")));
    workbook.mutableSheets()[1] = projects;
    ProjectDirtySet pending;
    pending.tableID = projects.id();
    pending.changedCells.insert(CellAddress(3, 1));
    TableEditCommand command;
    command.projectID = project;
    command.workbook = workbook;
    command.dirtySet = pending;
    command.kind = TableEditMixedCellAndLinkedRecordValues {
        { { CellAddress(2, 1), QStringLiteral("Apollo 11"), apollo(), Fixture::projectsField(1) } },
        { names(zeus(), { "Linus" }) }, {}, CellAddress(2, 1), CellAddress(3, 2), RegisterUndo::yes
    };
    const TableEditResult result = engine.apply(command);

    EXPECT_EQ(result.newCells.size(), 1);
    const Workbook stored = repository.loadWorkbook(project);
    EXPECT_EQ(shown(stored, 1, 2, 1), "Apollo 11");
    EXPECT_EQ(shown(stored, 1, 3, 1), "Zeus II");
    EXPECT_EQ(shown(stored, 1, 3, 2), "Linus");
    EXPECT_EQ(shown(stored, 0, 4, 11), "Zeus II"); // Linus's inverse cell
    EXPECT_EQ(shown(result.workbook, 1, 3, 2), "Linus");

    // Without link text the cells are still saved, and so are link lists replaced outright.
    workbook = stored;
    command.workbook = workbook;
    command.dirtySet = {};
    command.kind = TableEditMixedCellAndLinkedRecordValues {
        { { CellAddress(2, 1), QStringLiteral("Apollo 12"), apollo(), Fixture::projectsField(1) } }, {},
        { { apollo(), owner(), { person(2) } } }, CellAddress(2, 1), CellAddress(2, 2), RegisterUndo::yes
    };
    engine.apply(command);
    const Workbook again = repository.loadWorkbook(project);
    EXPECT_EQ(shown(again, 1, 2, 1), "Apollo 12");
    EXPECT_EQ(shown(again, 1, 2, 2), "Linus");
}

TEST_F(EngineLinks, SaveAndReloadWritesTheWholeWorkbook)
{
    SpreadsheetSheet people = workbook.sheets().at(0);
    people.mutableCells().insert(CellAddress(4, 1), Cell::fromRawValue(QStringLiteral("Linus T")));
    people.mutableCells().remove(CellAddress(2, 4));
    workbook.mutableSheets()[0] = people;
    const TableEditResult result = apply(TableEditSaveAndReload {});
    EXPECT_TRUE(result.oldCells.isEmpty() && result.oldLinkReplacements.isEmpty());
    const Workbook stored = repository.loadWorkbook(project);
    EXPECT_EQ(shown(stored, 0, 4, 1), "Linus T");
    EXPECT_EQ(shown(stored, 0, 2, 4), "");
    EXPECT_EQ(repository.loadRecordLinks(project).targetIDs(apollo(), owner()).size(), 2);
}

TEST_F(EngineLinks, ClearingLinkCellsEmptiesBothSidesAndReportsTheOldTargets)
{
    ASSERT_FALSE(shown(workbook, 0, 3, 11).isEmpty()); // Grace's inverse cell
    const QUuid ada = Fixture::personRecord(0);
    const QUuid grace = Fixture::personRecord(1);
    const TableEditResult result = apply(TableEditClearCells { { ownerCell(2), ownerCell(3) },
        { { apollo(), owner(), {} }, { zeus(), owner(), {} } }, CellAddress(2, 2), CellAddress(3, 2) });

    EXPECT_EQ(result.oldLinkReplacements,
        (QList<LinkedRecordReplacement> { { apollo(), owner(), { ada, grace } }, { zeus(), owner(), { grace } } }));
    EXPECT_EQ(result.newLinkReplacements,
        (QList<LinkedRecordReplacement> { { apollo(), owner(), {} }, { zeus(), owner(), {} } }));
    EXPECT_TRUE(repository.loadRecordLinks(project).targetIDsByEndpoint.isEmpty());
    EXPECT_TRUE(result.workbook.recordLinks().isEmpty());
    // The result shows what a reopened project shows: no owners, no inverse entries, no ages.
    const Workbook stored = repository.loadWorkbook(project);
    for (const auto& [table, row, column] : QList<std::tuple<qsizetype, qint64, qint64>> {
             { 1, 2, 2 }, { 1, 3, 2 }, { 1, 2, 3 }, { 0, 2, 11 }, { 0, 3, 11 } }) {
        SCOPED_TRACE(QStringLiteral("table %1 row %2 column %3").arg(table).arg(row).arg(column).toStdString());
        EXPECT_EQ(shown(result.workbook, table, row, column), "");
        EXPECT_EQ(shown(stored, table, row, column), "");
    }
}

TEST_F(EngineLinks, AClearWhoseLinksCannotBeReplacedClearsNothing)
{
    const QList<LinkedRecordReplacement> impossible { { apollo(), owner(), { QUuid::createUuid() } } };
    EXPECT_ANY_THROW(
        apply(TableEditClearCells { { ownerCell(2), { CellAddress(2, 1), apollo(), Fixture::projectsField(1) } },
            impossible, CellAddress(2, 1), CellAddress(2, 2) }));
    const Workbook stored = repository.loadWorkbook(project);
    EXPECT_EQ(shown(stored, 1, 2, 1), "Apollo");
    EXPECT_EQ(repository.loadRecordLinks(project).targetIDs(apollo(), owner()).size(), 2);
}

TEST_F(EngineLinks, ClearingLinkListsSavesTheWorkbookThenReplacesThem)
{
    SpreadsheetSheet projects = workbook.sheets().at(1);
    projects.mutableCells().remove(CellAddress(2, 2));
    workbook.mutableSheets()[1] = projects;
    const TableEditResult result = apply(TableEditClearLinkedRecords { { { apollo(), owner(), {} } } });
    EXPECT_EQ(result.oldLinkReplacements.size(), 1);
    EXPECT_EQ(result.registerUndo, RegisterUndo::no);
    EXPECT_FALSE(result.selectionStart.has_value());
    EXPECT_EQ(shown(result.workbook, 0, 2, 11), ""); // Ada is on no project now
    EXPECT_EQ(shown(result.workbook, 0, 3, 11), "Zeus");
    EXPECT_EQ(shown(repository.loadWorkbook(project), 0, 3, 11), "Zeus");

    // An empty list still saves and answers with empty link lists.
    workbook = result.workbook;
    const TableEditResult none = apply(TableEditClearLinkedRecords { {} });
    EXPECT_TRUE(none.oldLinkReplacements.isEmpty() && none.newLinkReplacements.isEmpty());
}

TEST_F(EngineLinks, ClearingLinkListsWithNothingPendingRewritesTheWholeProject)
{
    // A change the empty dirty set does not name still reaches the file: the save is a full one.
    SpreadsheetSheet projects = workbook.sheets().at(1);
    projects.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Apollo 11")));
    workbook.mutableSheets()[1] = projects;
    apply(TableEditClearLinkedRecords { { { zeus(), owner(), {} } } });
    EXPECT_EQ(shown(repository.loadWorkbook(project), 1, 2, 1), "Apollo 11");
}

} // namespace
} // namespace zavovoz::testing
