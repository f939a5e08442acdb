// File imports report the records read and written as they go, and a cancelled import leaves
// nothing of itself behind: no library row, no project folder, no table in the open project.

#include "CreationFixture.h"

#include "Persistence/Repository/ProjectCreationMarks.h"
#include "Store/Core/DocumentCreation.h"

#include <QDir>
#include <QFile>

namespace zavovoz::testing {
namespace {

// The file's length, the expected counts and the last row looked up all come from this number.
constexpr int cancelledImportRecords = 12'000;

// The tests write a large CSV file, import it as a new project or into the open one, and collect
// the progress reports through the library model's change signals. A cancel is sent either
// straight after the start or from within a report, and the checks wait for `importEnded()`,
// because the work stops some time after the cancel was asked for.
class FileImportCancelTest : public CreationFixture {
protected:
    void SetUp() override
    {
        CreationFixture::SetUp();
        signedOutAndLoaded();
    }

    // A real CSV file of `cancelledImportRecords` records of four fields.
    QUrl writeOrders(const QString& name)
    {
        // Record 500 becomes `A-500,Customer 15,0.50,"Ring twice, then wait (500)"`: 500 % 97 is
        // 15 and 500 % 500 is 0. The quoted comma must not split the notes into a fifth field.
        QByteArray bytes = "Order,Customer,Total,Notes\n";
        for (int i = 1; i <= cancelledImportRecords; ++i)
            bytes += QStringLiteral("A-%1,Customer %2,%3.50,\"Ring twice, then wait (%1)\"\n")
                         .arg(i)
                         .arg(i % 97)
                         .arg(i % 500)
                         .toUtf8();
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    // Whatever the projects folder holds: project folders and creation marks alike.
    QStringList projectsFolderEntries() const
    {
        // Hidden and system entries are asked for too, so a leftover with a dot in front of its
        // name still shows up in the list.
        return QDir(repository->projectsDirectory())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // A new project reports through one progress value and tables joining the open project through
    // the other. Asking for both to be gone lets the same wait serve either kind of import.
    bool importEnded() const
    {
        return creationEnded() && !store->projectLibrary().projectImportProgress()
            && !store->projectLibrary().tableImportProgress();
    }
};

TEST_F(FileImportCancelTest, AnImportReportsRecordsReadThenRecordsWrittenUpToTheWhole)
{
    QList<ProjectImportProgress> steps;
    // Ends the connection before `steps` goes: a report that comes after the test (an import
    // still running when a wait gave up, the store's teardown) reaches nothing of it.
    QObject context;
    QObject::connect(&store->projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, &context, [&] {
        // Changes to no progress are left out, so the last element is the last real report and not
        // the moment the progress was taken down.
        if (const auto& progress = store->projectLibrary().projectImportProgress())
            steps.append(*progress);
    });
    store->creation().importFileAsNewProject(writeOrders(QStringLiteral("Orders.csv")));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Orders.csv"); }, 60000));
    EXPECT_EQ(libraryNames(), QStringList { QStringLiteral("Orders") });

    ASSERT_FALSE(steps.isEmpty());
    qsizetype firstWrite = -1;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const ProjectImportProgress& step = steps.at(i);
        SCOPED_TRACE(i);
        ASSERT_TRUE(step.progress.has_value()) << "every step of a file import is determinate";
        EXPECT_GE(*step.progress, 0.0);
        EXPECT_LE(*step.progress, 1.0);
        // A record count comes only with the reports of the write, so the first step that has one
        // marks where reading ends and writing begins.
        if (step.recordCount && firstWrite < 0)
            firstWrite = i;
        if (i == 0)
            continue;
        const ProjectImportProgress& before = steps.at(i - 1);
        EXPECT_GE(step.recordsRead, before.recordsRead) << "records read never go back";
        // Written records are compared only between two steps of the write; the step across from
        // the read has no earlier count to hold against.
        if (before.recordCount && step.recordCount) {
            EXPECT_GE(step.recordsWritten, before.recordsWritten) << "records written never go back";
        }
    }
    // Zero would mean that no read was reported and -1 that no write was; either would also make
    // the lookup at `firstWrite - 1` below meaningless or out of range.
    ASSERT_GT(firstWrite, 0) << "the read is reported before the write";
    EXPECT_EQ(steps.at(0).title, QStringLiteral("Importing file"));
    EXPECT_TRUE(steps.at(0).canCancel);
    EXPECT_GT(steps.at(firstWrite - 1).recordsRead, 0) << "records are counted while they are read";
    EXPECT_EQ(steps.at(firstWrite).title, QStringLiteral("Creating project"));
    // The write starts with the read already complete, so its first step carries the full number
    // of records read.
    EXPECT_EQ(steps.at(firstWrite).recordsRead, cancelledImportRecords);
    EXPECT_EQ(steps.at(firstWrite).recordCount, std::optional<qint64>(cancelledImportRecords));
    EXPECT_TRUE(steps.at(firstWrite).canCancel);
    const ProjectImportProgress& last = steps.constLast();
    EXPECT_EQ(last.recordsWritten, cancelledImportRecords);
    EXPECT_EQ(last.progress, std::optional<double>(1.0));
    EXPECT_FALSE(last.canCancel) << "a stored project can no longer be cancelled";
    EXPECT_FALSE(store->projectLibrary().projectImportProgress());
}

TEST_F(FileImportCancelTest, ACancelledNewProjectLeavesNoLibraryRowNoFolderAndNoMark)
{
    struct Case {
        const char* moment;
        // Cancels the import at its moment: right away (the read), or as the write begins.
        bool atWrite;
    };
    // Both cases run in the same store and library, so anything the first one left behind would
    // show in the checks of the second.
    for (const Case& test : { Case { "while the file is read", false }, Case { "as the project is written", true } }) {
        SCOPED_TRACE(test.moment);
        QMetaObject::Connection atWrite;
        if (test.atWrite) {
            atWrite
                = QObject::connect(&store->projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, [&] {
                      const auto& progress = store->projectLibrary().projectImportProgress();
                      // The cancel comes from inside the change signal, at a report of the
                      // creation, so it reaches the import after the read is over and while the
                      // project is being made.
                      if (progress && progress->title == QStringLiteral("Creating project"))
                          store->creation().cancelImport();
                  });
        }
        std::optional<bool> created;
        store->creation().importFileAsNewProject(
            writeOrders(QStringLiteral("Orders.csv")), [&](bool made) { created = made; });
        // No event has been processed since the start, so the main thread has not yet taken in any
        // result of the read.
        if (!test.atWrite)
            store->creation().cancelImport();
        // The answer to the caller and the end of the progress are separate events, so the wait
        // asks for both before anything is checked.
        ASSERT_TRUE(waitUntil([&] { return created.has_value() && importEnded(); }, 60000));
        // This connection has no context object to end it. Left in place it would cancel the last
        // import of the test too. In the first case the handle is empty and disconnecting it does
        // nothing.
        QObject::disconnect(atWrite);

        EXPECT_FALSE(*created);
        EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled import"));
        EXPECT_FALSE(store->alertMessage()) << "a cancel is no failure";
        EXPECT_FALSE(store->hasActiveDocument());
        EXPECT_TRUE(repository->listProjects().isEmpty());
        EXPECT_EQ(projectsFolderEntries(), QStringList());
        // The folder is listed before this call, so the listing shows what the import itself left
        // and not what settling might have tidied up.
        EXPECT_EQ(ProjectCreationMarks::settleUnfinishedCreations(*repository), 0);
    }

    // Nothing of the cancelled imports stands in the way of the next one.
    store->creation().importFileAsNewProject(writeOrders(QStringLiteral("Orders.csv")));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Orders.csv"); }, 60000));
    EXPECT_EQ(libraryNames(), QStringList { QStringLiteral("Orders") });
    const SpreadsheetSheet table = store->workbook().activeSheet();
    // With the header in row 1 and the records from row 2, the last of the 12,000 records is in
    // row 12,001 and reads `A-12000`.
    EXPECT_EQ(table.rawValue(table.firstRecordRow() + cancelledImportRecords - 1, 1),
        QStringLiteral("A-%1").arg(cancelledImportRecords));
}

TEST_F(FileImportCancelTest, ACancelShowsAtOnceAndAnImportWithNothingRunningIgnoresIt)
{
    const QString status = store->statusText();
    store->creation().cancelImport();
    EXPECT_EQ(store->statusText(), status) << "nothing runs, nothing changes";

    store->creation().importFileAsNewProject(writeOrders(QStringLiteral("Orders.csv")));
    store->creation().cancelImport();
    // The event loop has not run since the cancel, so this is the progress that `cancelImport()`
    // set on its own.
    const auto& shown = store->projectLibrary().projectImportProgress();
    ASSERT_TRUE(shown.has_value()) << "the progress stays until the work has stopped";
    EXPECT_EQ(shown->title, QStringLiteral("Cancelling import"));
    EXPECT_FALSE(shown->canCancel);
    // The creation counts as running until its work has really stopped, not just until the cancel
    // was asked for.
    EXPECT_TRUE(store->projectLibrary().isProjectCreationInFlight());
    ASSERT_TRUE(waitUntil([&] { return importEnded(); }, 60000));
    EXPECT_TRUE(repository->listProjects().isEmpty());
}

TEST_F(FileImportCancelTest, ACancelledImportIntoTheProjectAddsNoTableAndLeavesItClean)
{
    const QUuid id = openProjectOfTables({ QStringLiteral("Sales") });
    // The copy is compared as a whole after the cancel, so any change to the open workbook counts,
    // not just an added table.
    const Workbook before = store->workbook();
    ASSERT_FALSE(store->isDirty());

    QList<ProjectImportProgress> steps;
    QObject context; // ends the connection before `steps` goes
    QObject::connect(&store->projectLibrary(), &ProjectLibraryModel::tableImportProgressChanged, &context, [&] {
        if (const auto& progress = store->projectLibrary().tableImportProgress())
            steps.append(*progress);
    });
    store->creation().importFile(writeOrders(QStringLiteral("Orders.csv")));
    ASSERT_TRUE(store->projectLibrary().tableImportProgress().has_value());
    EXPECT_FALSE(store->projectLibrary().projectImportProgress()) << "the start screen's progress stays away";
    store->creation().cancelImport();
    ASSERT_TRUE(waitUntil([&] { return importEnded(); }, 60000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled import"));
    EXPECT_EQ(store->workbook(), before);
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(savedTableNames(id), QStringList { QStringLiteral("Sales") });
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.at(0).title, QStringLiteral("Importing file"));
    EXPECT_EQ(steps.at(0).message, QStringLiteral("Importing Orders.csv"));
    EXPECT_TRUE(steps.at(0).canCancel);
    EXPECT_EQ(steps.constLast().title, QStringLiteral("Cancelling import"));

    // The same file, not cancelled, reports its records read, joins the project and is
    // saved at once, reporting its records written up to the whole.
    steps.clear();
    store->creation().importFile(writeOrders(QStringLiteral("Orders.csv")));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Orders.csv"); }, 60000));
    // The status is set when the table joins the project, but the save still follows. The progress
    // goes away only after it, and the checks of the dirty flag and of the saved file need the
    // save to be over.
    ASSERT_TRUE(waitUntil([&] { return !store->projectLibrary().tableImportProgress(); }, 60000));
    // The new table is not called after its file: it takes the name `Table`, which is free beside
    // `Sales`.
    EXPECT_EQ(tableNames(), (QStringList { QStringLiteral("Sales"), QStringLiteral("Table") }));
    const SpreadsheetSheet table = store->workbook().activeSheet();
    EXPECT_EQ(table.rawValue(table.firstRecordRow() + cancelledImportRecords - 1, 1),
        QStringLiteral("A-%1").arg(cancelledImportRecords));
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(savedTableNames(id), (QStringList { QStringLiteral("Sales"), QStringLiteral("Table") }));

    qsizetype firstSave = -1;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps.at(i).title == QStringLiteral("Saving tables")) {
            firstSave = i;
            break;
        }
    }
    // A missing save leaves -1 and a save without a read before it gives 0, and both fail here
    // before `firstSave - 1` is used as an index.
    ASSERT_GT(firstSave, 0) << "the read is reported before the save";
    EXPECT_EQ(steps.at(firstSave - 1).recordsRead, cancelledImportRecords);
    EXPECT_EQ(steps.at(firstSave - 1).progress, std::optional<double>(1.0));
    for (qsizetype i = firstSave; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const ProjectImportProgress& step = steps.at(i);
        EXPECT_EQ(step.title, QStringLiteral("Saving tables"));
        EXPECT_FALSE(step.canCancel) << "tables in the project are no longer taken back";
        EXPECT_EQ(step.recordCount, std::optional<qint64>(cancelledImportRecords));
        // The step before the first save belongs to the read, so written records are compared from
        // the second save step on.
        if (i > firstSave) {
            EXPECT_GE(step.recordsWritten, steps.at(i - 1).recordsWritten) << "records written never go back";
        }
    }
    EXPECT_EQ(steps.constLast().recordsWritten, cancelledImportRecords);
    EXPECT_EQ(steps.constLast().progress, std::optional<double>(1.0));
}

} // namespace
} // namespace zavovoz::testing
