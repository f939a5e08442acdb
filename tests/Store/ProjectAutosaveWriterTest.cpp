/*
 * Checks the writers that put projects into the library file and hand back a future, apart from
 * the save queue. A snapshot made from a freshly created project goes to the writer, the test
 * blocks on the future, and then reads the project back through the fixture's own repository. The
 * last test covers the text form of the save reasons.
 */
#include "StoreFixture.h"

#include "Store/Saving/LocalProjectSaveReason.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Saving/ProjectDirtySetOperations.h"
#include "Store/Services/ProjectCreationWriter.h"

namespace zavovoz::testing {
namespace {

class ProjectAutosaveWriterTest : public StoreFixture {
protected:
    // The base SetUp has to run first, as the lines after it already use the repository.
    void SetUp() override
    {
        StoreFixture::SetUp();
        projectID = repository->createBlankProject();
        workbook = repository->openProject(projectID);
    }

    // Works on copies, so the fixture's workbook keeps its opened state for the next snapshot. The
    // sheet is a copy as well and must be set back into the workbook, or the edit would be lost.
    // The dirty set is passed on as given: the caller has to mark the cell that is changed here.
    ProjectAutosaveSnapshot snapshotWith(const QString& text, const ProjectDirtySet& dirty)
    {
        Workbook edited = workbook;
        SpreadsheetSheet sheet = edited.activeSheet();
        sheet.mutableCells().insert(CellAddress(row(), 1), Cell::fromRawValue(text));
        edited.setActiveSheet(sheet);
        return ProjectAutosaveSnapshot { projectID, edited, 7, QStringLiteral("Untitled"), dirty };
    }

    qint64 row() const { return workbook.activeSheet().firstRecordRow(); }

    QUuid projectID;
    Workbook workbook;
};

TEST_F(ProjectAutosaveWriterTest, WritesOneTableOrTheWholeProjectOffTheMainThread)
{
    ProjectAutosaveWriter writer(repository->libraryPath());
    ProjectDirtySet oneTable;
    ProjectDirtySetOperations::noteTable(oneTable, workbook.activeSheet().id());
    oneTable.changedCells.insert(CellAddress(row(), 1));
    ProjectDirtySet withRecords = oneTable;
    withRecords.changedRecords.insert(*workbook.activeSheet().recordID(row()));

    struct Case {
        const char* name;
        ProjectDirtySet dirty;
    };
    for (const Case& c : { Case { "one table", oneTable }, Case { "changed records", withRecords },
             Case { "full save", ProjectDirtySetOperations::fullSave() } }) {
        SCOPED_TRACE(c.name);
        // Each case writes its own text to the same cell, so a case that wrote nothing would be
        // caught by the text of the one before.
        const QString text = QStringLiteral("Saved by ") + QString::fromLatin1(c.name);
        QFuture<bool> written = writer.write(snapshotWith(text, c.dirty), false);
        // result() blocks until the write is over, which must happen before the file is read back.
        EXPECT_FALSE(written.result()); // no last-resort rewrite was needed
        EXPECT_EQ(repository->loadWorkbook(projectID).activeSheet().rawValue(row(), 1), text);
    }
}

TEST_F(ProjectAutosaveWriterTest, AFailureOfEveryWriteReachesTheCaller)
{
    ProjectAutosaveWriter writer(repository->libraryPath());
    ProjectAutosaveSnapshot missing = snapshotWith(QStringLiteral("x"), ProjectDirtySetOperations::fullSave());
    missing.projectID = QUuid::createUuid(); // no such project
    QFuture<bool> written = writer.write(missing, false);
    // An exception stored in a QFuture is thrown again by result(), so the failure surfaces here
    // and not in the call to write.
    EXPECT_ANY_THROW(written.result());
}

TEST_F(ProjectAutosaveWriterTest, TheCreationWriterMakesALibraryProjectOnItsOwnRepository)
{
    ProjectCreationWriter writer(repository->libraryPath());
    Workbook made = workbook;
    made.setName(QStringLiteral("Made off the main thread"));
    const QUuid id = writer.createProject(made).result();
    EXPECT_EQ(repository->loadWorkbook(id).name(), QStringLiteral("Made off the main thread"));
}

TEST(LocalProjectSaveReasonTest, RawValuesReadBackAndOthersGiveNone)
{
    for (LocalProjectSaveReason reason :
        { LocalProjectSaveReason::autosave, LocalProjectSaveReason::immediate, LocalProjectSaveReason::flush })
        EXPECT_EQ(localProjectSaveReason(rawValue(reason)), reason);
    EXPECT_EQ(rawValue(LocalProjectSaveReason::flush), QStringLiteral("flush"));
    // Reading is case-sensitive: "Autosave" with a capital is not taken for autosave.
    EXPECT_FALSE(localProjectSaveReason(QStringLiteral("Autosave")).has_value());
}

} // namespace
} // namespace zavovoz::testing
