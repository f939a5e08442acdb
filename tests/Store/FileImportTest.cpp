// Files that become new projects, and files whose tables join the open project.

#include "CreationFixture.h"
#include "ScriptedFilePanels.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/XLSXWorkbookWriter.h"
#include "ImportExport/ZipPackageWriter.h"
#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/DeferredCellIndexes.h"
#include "Persistence/Schema/ProjectSchemaScripts.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "TestSupport/StoreContextAccess.h"

#include <QFile>

namespace zavovoz::testing {
namespace {

// The text is compared word for word with the alert that follows an Excel file imported as a new
// project.
const QString excelNotice = QStringLiteral("This app supports lightweight Excel editing. Some advanced Excel features, "
                                           "including macros, may not be preserved.");

// Each test writes a real file into the temporary folder, hands it to the store's `creation()` by
// URL or through a scripted panel, and waits for the status, the alert or the progress to show the
// end. The results are then read from the open workbook and, where saving matters, from the
// project file through the repository. New projects and tables for the open project take separate
// paths and report through separate progress values.
class FileImportTest : public CreationFixture {
protected:
    void SetUp() override
    {
        // This goes past the direct base class to its parent, because the store is built below
        // with the scripted panels. Setup added to `CreationFixture::SetUp()` does not reach these
        // tests.
        StoreFixture::SetUp();
        store = panelStore();
        signedOutAndLoaded();
    }

    // Tests call this again when they need a fresh store. Each call points `bridge` at the newest
    // store's bridge, before the assignment to `store` destroys the old one.
    std::unique_ptr<SpreadsheetStore> panelStore()
    {
        return builder()
            .processRepository()
            .filePanels(panels)
            .cloudBridge([this](StoreContext& context) {
                auto made = std::make_unique<RecordingCloudBridge>(context);
                // The plain pointer is taken before ownership is handed over and is good only as
                // long as the new owner keeps the bridge.
                bridge = made.get();
                return made;
            })
            .build();
    }

    // The bytes go to disk unchanged, which lets a test write text that is not valid UTF-8. An
    // existing file of the same name is replaced.
    QUrl writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    // A workbook file of one worksheet per name, each a header row and one record.
    QUrl writeWorkbook(const QString& fileName, const QStringList& sheetNames)
    {
        const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
        const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        // Both lists grow inside the loop and go into the workbook part and its relationships part
        // afterwards, once every worksheet is known.
        QString sheets;
        QString relationships;
        ZipPackageWriter package;
        for (qsizetype i = 0; i < sheetNames.size(); ++i) {
            // One number ties a worksheet's parts together and is also its amount: the second name
            // gets sheet id 2, relationship `rId2`, the part `sheet2.xml` and the value 2 in B2.
            // Tests can therefore tell from B2 which worksheet a table came from.
            const QString number = QString::number(i + 1);
            // Both values are filled in by a single `arg` call, so a percent sign followed by a
            // digit in a sheet name would not be taken for a placeholder.
            sheets
                += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(sheetNames.at(i), number);
            relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" "
                                            "Target=\"worksheets/sheet%1.xml\"/>")
                                 .arg(number, rel);
            package.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(number),
                QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>"
                               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Item</t></is></c>"
                               "<c r=\"B1\" t=\"inlineStr\"><is><t>Amount</t></is></c></row>"
                               "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Lamp</t></is></c>"
                               "<c r=\"B2\"><v>%2</v></c></row></sheetData></worksheet>")
                    .arg(main, number)
                    .toUtf8());
        }
        package.add(QStringLiteral("xl/workbook.xml"),
            QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>%3</sheets></workbook>")
                .arg(main, rel, sheets)
                .toUtf8());
        package.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "%1</Relationships>")
                .arg(relationships)
                .toUtf8());
        const QString path = folder.filePath(fileName);
        package.save(path);
        return QUrl::fromLocalFile(path);
    }

    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
};

// --- files as new projects ---

TEST_F(FileImportTest, AChosenFileBecomesAProjectWithProgressAndStatus)
{
    panels->openAnswers = { writeFile(QStringLiteral("Orders.csv"), "Item,Amount\nLamp,40\nDesk,250\n") };
    QList<ProjectImportProgress> steps;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(&store->projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, &context, [&] {
        if (const auto& progress = store->projectLibrary().projectImportProgress())
            steps.append(*progress);
    });
    store->creation().chooseFileForNewProject();
    EXPECT_EQ(panels->openTypes, QList<QList<ContentType>> { ContentTypes::importable() });
    // The status names the file as soon as the call returns, before the event loop has run.
    EXPECT_EQ(store->statusText(), QStringLiteral("Importing Orders.csv"));
    // A second file chosen while the first is created is not imported.
    store->creation().importFileAsNewProject(writeFile(QStringLiteral("Other.csv"), "A\n1\n"));

    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Orders.csv"); }));
    EXPECT_FALSE(store->projectLibrary().projectImportProgress());
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    // Had the second file been queued instead of dropped, `Other` could turn up here beside
    // `Orders`.
    EXPECT_EQ(libraryNames(), QStringList { QStringLiteral("Orders") });
    // Row 1 is the header, so the second record, Desk, is in row 3.
    EXPECT_EQ(store->workbook().activeSheet().rawValue(3, 2), QStringLiteral("250"));
    EXPECT_FALSE(store->alertMessage());
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.at(0).title, QStringLiteral("Importing file"));
    EXPECT_EQ(steps.at(0).message, QStringLiteral("Importing Orders.csv"));
    // The read's own reports come under its title before the creation's.
    const auto creating = std::find_if(steps.cbegin(), steps.cend(),
        [](const ProjectImportProgress& step) { return step.title != QStringLiteral("Importing file"); });
    // The search gives the end of the list when no other title was reported, and the iterator is
    // dereferenced right after.
    ASSERT_NE(creating, steps.cend());
    EXPECT_EQ(creating->title, QStringLiteral("Creating project"));
    EXPECT_EQ(creating->message, QStringLiteral("Importing Orders.csv"));

    // A cancelled panel does nothing.
    store->creation().chooseFileForNewProject();
    EXPECT_EQ(store->statusText(), QStringLiteral("Imported Orders.csv"));
}

TEST_F(FileImportTest, AnImportedProjectsFileHasEveryIndexOfTheSchemaAndPassesItsChecks)
{
    // Enough cells of every kind for the write to build each cell index after the rows.
    const qint64 records = DeferredCellIndexes::deferralThreshold + 100;
    QByteArray csv = "Name,Amount,Due,Done,Note\n";
    // For `i` = 13 the line has amount 13.5, date 2024-02-14 and `no`, since 13 % 12 + 1 is 2, 13
    // % 28 + 1 is 14 and 13 % 3 is not 0. Days stop at 28, so each date exists in its month. The
    // trailing comma leaves the note empty.
    for (qint64 i = 0; i < records; ++i)
        csv += QStringLiteral("Item %1,%2.5,2024-%3-%4,%5,\n")
                   .arg(records - i)
                   .arg(i % 97)
                   .arg(i % 12 + 1, 2, 10, QChar(u'0'))
                   .arg(i % 28 + 1, 2, 10, QChar(u'0'))
                   .arg(i % 3 == 0 ? QStringLiteral("yes") : QStringLiteral("no"))
                   .toUtf8();
    store->creation().importFileAsNewProject(writeFile(QStringLiteral("Big.csv"), csv));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Big.csv"); }));
    ASSERT_TRUE(store->activeProjectID());
    const QString path = repository->projectLocation(*store->activeProjectID()).dbPath;

    // Read as the program's own connections do: after its writers at the file's write gate, which
    // the open project's background reads hold too, and waiting out a busy file.
    WriteGateLock gate(ProjectWriteGateRegistry::gate(path));
    SqliteConnection connection = SqliteConnection::openExisting(path);
    ProjectRepository::applyConnectionPragmas(connection);
    // Each index of the schema is looked up by name and its stored SQL compared. An index that was
    // never built leaves `stored` empty and fails under its own name.
    for (const ProjectSchemaScripts::IndexStatement& index : ProjectSchemaScripts::indexStatementList()) {
        SCOPED_TRACE(index.name.toStdString());
        QString stored;
        connection.queryFirst(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"),
            { SqlValue(index.name) }, [&](const SqliteRow& row) { stored = row.text(0); });
        EXPECT_EQ(stored, ProjectSchemaScripts::storedForm(index));
    }
    // SQLite answers this check with the single row `ok`, or with a row for each problem found, so
    // the whole list is compared and not just its first row.
    QStringList integrity;
    connection.query(
        QStringLiteral("PRAGMA integrity_check"), {}, [&](const SqliteRow& row) { integrity.append(row.text(0)); });
    EXPECT_EQ(integrity, QStringList { QStringLiteral("ok") });
    qint64 orphans = 0;
    connection.query(QStringLiteral("PRAGMA foreign_key_check"), {}, [&](const SqliteRow&) { ++orphans; });
    EXPECT_EQ(orphans, 0);
    EXPECT_TRUE(TextSortKeys::isCurrent(connection));
    // A query that gives no row returns -1, which cannot be mistaken for a true count of zero.
    const auto count = [&](const QString& sql) {
        qint64 found = -1;
        connection.queryFirst(sql, {}, [&](const SqliteRow& row) { found = row.integer(0); });
        return found;
    };
    // Four filled fields a record, each once; the empty notes have no rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cells")), 4 * records);
    // The same total over distinct pairs of record and field shows that no field of a record was
    // stored twice.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT record_id, field_id FROM cells)")), 4 * records);
    // Only the Due column holds dates and only Done holds yes or no, so each typed column must be
    // filled exactly once per record. A larger number would mean that names or amounts were taken
    // for dates or booleans.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cells WHERE typed_date_ms IS NOT NULL")), records);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cells WHERE typed_bool IS NOT NULL")), records);
    // Names count down while the order index counts up from 0: with 1,000 records, index 0 would
    // hold `Item 1000` and index 999 `Item 1`. The join finds the full number only if each name
    // cell hangs on its own record in the file's order.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cells c JOIN records r ON r.id = c.record_id "
                                   "WHERE c.raw_value = 'Item ' || CAST(")
                  + QString::number(records) + QStringLiteral(" - r.order_index AS INTEGER)")),
        records);
}

TEST_F(FileImportTest, AnImportedProjectOpensWithItsFormulasComputedAndItsRecordIndexBuilt)
{
    // The index of the records by id is built off the main thread, before the project opens;
    // the formulas of the table shown are still computed as it opens.
    std::optional<bool> indexedAtOpen;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(store.get(), &SpreadsheetStore::hasActiveDocumentChanged, &context, [&] {
        // The answer is taken inside the signal, the first time a document is active, so it tells
        // whether the index was there at the opening and not at some later moment.
        if (store->hasActiveDocument() && !indexedAtOpen)
            indexedAtOpen = store->workbook().activeSheet().hasRecordIndex();
    });
    store->creation().importFileAsNewProject(
        writeFile(QStringLiteral("Prices.csv"), "Item,Price,Double\nLamp,40,=B2*2\nDesk,250,=B3*2\n"));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Prices.csv"); }));
    ASSERT_TRUE(indexedAtOpen);
    EXPECT_TRUE(*indexedAtOpen);
    const SpreadsheetSheet& table = store->workbook().activeSheet();
    // Row 2 doubles Lamp's 40 to 80 and row 3 doubles Desk's 250 to 500.
    EXPECT_EQ(table.displayValue(2, 3), QStringLiteral("80"));
    EXPECT_EQ(table.displayValue(3, 3), QStringLiteral("500"));
    // Position 1 in the list is the second record, which stands in row 3 below the header.
    EXPECT_EQ(table.rowForRecordID(table.recordIDs().at(1)), 3);
}

TEST_F(FileImportTest, EachFileKindBecomesAProjectAndOnlyExcelBringsTheNotice)
{
    // One small table is written twice as a workbook, once with an upper-case extension, so the
    // file kind must be recognised whatever the case of its letters.
    const Workbook scores = DelimitedTextParser::makeTable(
        DelimitedTextParser::parse(QStringLiteral("Name,Score\nAna,3\nBo,5\n")), QStringLiteral("Scores"));
    XLSXWorkbookWriter::write(scores, folder.filePath(QStringLiteral("Scores.xlsx")));
    XLSXWorkbookWriter::write(scores, folder.filePath(QStringLiteral("Macro.XLSM")));
    struct Case {
        QUrl url;
        QString name;
        std::optional<QString> alert;
    };
    const Case cases[] = {
        { writeFile(QStringLiteral("Budget.csv"), "Name,Score\nAna,3\nBo,5\n"), QStringLiteral("Budget"),
            std::nullopt },
        { writeFile(QStringLiteral("Tabs.tsv"), "Name\tScore\nAna\t3\nBo\t5\n"), QStringLiteral("Tabs"), std::nullopt },
        { QUrl::fromLocalFile(folder.filePath(QStringLiteral("Scores.xlsx"))), QStringLiteral("Scores"), excelNotice },
        { QUrl::fromLocalFile(folder.filePath(QStringLiteral("Macro.XLSM"))), QStringLiteral("Macro"), excelNotice },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        // The alert is cleared each time, since a notice from an Excel case would otherwise still
        // be there for the next comparison.
        store->setAlertMessage(std::nullopt);
        const QString status = QStringLiteral("Imported ") + test.url.fileName();
        store->creation().importFileAsNewProject(test.url);
        // The status alone is not enough to go on: an import started while a creation is still in
        // flight is ignored, so the next case waits for the end of this one.
        ASSERT_TRUE(waitUntil([&] { return store->statusText() == status && creationEnded(); }));
        EXPECT_EQ(store->workbook().name(), test.name);
        EXPECT_EQ(store->workbook().activeSheet().rawValue(3, 1), QStringLiteral("Bo"));
        EXPECT_EQ(store->workbook().activeSheet().rawValue(3, 2), QStringLiteral("5"));
        EXPECT_EQ(store->alertMessage(), test.alert);
    }
    // The names come in alphabetical order and not in the order of import: `Macro` was imported
    // last and stands second.
    EXPECT_EQ(libraryNames(),
        (QStringList {
            QStringLiteral("Budget"), QStringLiteral("Macro"), QStringLiteral("Scores"), QStringLiteral("Tabs") }));
}

TEST_F(FileImportTest, AFileForTheCloudOrARefusedDestination)
{
    teamMember();
    // The store is built anew once the identity is a team member's, and `bridge` then records what
    // this store sends to the cloud.
    store = panelStore();
    store->creation().importFileAsNewProject(writeFile(QStringLiteral("Orders.csv"), "Item\nLamp\n"));
    ASSERT_TRUE(waitUntil([&] { return creationEnded() && !bridge->creations.isEmpty(); }));
    EXPECT_EQ(bridge->creations.first().name, QStringLiteral("Orders"));
    EXPECT_EQ(bridge->creations.first().status, QStringLiteral("Imported Orders.csv in Cloud"));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Orders.csv in Cloud"); }));
    EXPECT_FALSE(store->projectLibrary().projectImportProgress());

    // Signed in without a team: the refusal's own message, no project.
    ZavovozCloudAccount account = *identity.cloudAccount();
    // The account stays signed in and loses only its team, so the refusal comes from the missing
    // team and not from a missing sign-in.
    account.organizationName.reset();
    identity.setCloudAccount(account);
    store->creation().importFileAsNewProject(writeFile(QStringLiteral("More.csv"), "Item\nLamp\n"));
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }));
    EXPECT_EQ(store->alertMessage(),
        std::optional<QString>(QStringLiteral("Create or choose a team to share projects with coworkers.")));
    // The one creation is still that of `Orders`; the refused file never reached the bridge.
    EXPECT_EQ(bridge->creations.size(), 1);
    EXPECT_FALSE(store->projectLibrary().projectImportProgress());
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    // Neither import falls back to a project in the local library.
    EXPECT_TRUE(repository->listProjects().isEmpty());
}

TEST_F(FileImportTest, AFileThatCannotBeReadLeavesTheOpenDocumentAsItWas)
{
    openProjectOfTables({ QStringLiteral("Table") });
    // The whole workbook is kept for comparison, so a failed import may not change even a part of
    // it.
    const Workbook before = store->workbook();
    struct Case {
        const char* name;
        QUrl url;
    };
    // The files fail at different points: three by their extension, one because the byte 0xFF
    // cannot occur in UTF-8, and one because its content is not an archive even though its name
    // says workbook.
    const Case cases[] = {
        { "a project document", writeFile(QStringLiteral("Old.brisoljson"), "{}") },
        { "another kind", writeFile(QStringLiteral("notes.txt"), "a,b\n") },
        { "no extension", writeFile(QStringLiteral("README"), "a,b\n") },
        { "text that is not UTF-8", writeFile(QStringLiteral("Latin.csv"), "Name\n\xe9t\xe9\xff\n") },
        { "a damaged workbook", writeFile(QStringLiteral("Broken.xlsx"), "not a zip archive") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every file goes through both ways in, as a new project and into the open one, and each
        // must end with the same message.
        for (const bool asNewProject : { true, false }) {
            store->setAlertMessage(std::nullopt);
            if (asNewProject)
                store->creation().importFileAsNewProject(test.url);
            else
                store->creation().importFile(test.url);
            ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }));
            EXPECT_EQ(store->alertMessage(), std::optional<QString>(QStringLiteral("The file could not be imported.")));
            EXPECT_EQ(store->workbook(), before);
            EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
        }
    }
    // The one project is the one opened at the start, so none of the failed files added a library
    // entry.
    EXPECT_EQ(repository->listProjects().size(), 1);
}

TEST_F(FileImportTest, AFailedImportIsReportedForCountingAsAWarningOfTheFileImport)
{
    struct Report {
        QString area;
        QString operation;
        QString severity;
        QString error;
    };
    QList<Report> reports;
    store = builder()
                .processRepository()
                .reportFailure([&](const QString& area, const QString& operation, const QString& severity,
                                   const std::exception_ptr& failure) {
                    // The exception is turned into text at once, so the checks compare plain
                    // strings and need not keep the exception itself.
                    reports.append({ area, operation, severity, ProjectRepository::errorText(failure) });
                })
                .build();
    store->creation().importFileAsNewProject(writeFile(QStringLiteral("Broken.xlsx"), "not a zip archive"));
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value() && creationEnded(); }));
    // One failed file makes exactly one report; a second one from another layer would count the
    // same failure twice.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().area, QStringLiteral("project_storage"));
    EXPECT_EQ(reports.first().operation, QStringLiteral("project_file_import"));
    EXPECT_EQ(reports.first().severity, QStringLiteral("warning"));
    EXPECT_FALSE(reports.first().error.isEmpty());

    // A file that imports well reports nothing.
    store->creation().importFileAsNewProject(writeFile(QStringLiteral("Fine.csv"), "Item\nLamp\n"));
    ASSERT_TRUE(
        waitUntil([&] { return store->statusText() == QStringLiteral("Imported Fine.csv") && creationEnded(); }));
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(FileImportTest, AQuitDuringAnImportAnswersOnceTheProjectIsWrittenAndListed)
{
    QByteArray orders = "Order,Customer,Total\n";
    for (int i = 0; i < 5000; ++i)
        orders += QStringLiteral("A-%1,Customer %1,%2\n").arg(i).arg(i % 90).toUtf8();
    store->creation().importFileAsNewProject(writeFile(QStringLiteral("Orders.csv"), orders));
    // The creation is in flight as soon as the call returns, so the request to quit below surely
    // meets a running import.
    ASSERT_TRUE(store->projectLibrary().isProjectCreationInFlight());

    std::optional<bool> mayQuit;
    QStringList listedWhenAnswered;
    // The library is read inside the answer, because what counts is that the project is listed by
    // the moment the program may quit, not some time later.
    store->prepareForTermination([&](bool answer) {
        mayQuit = answer;
        listedWhenAnswered = libraryNames();
    });
    ASSERT_TRUE(waitUntil([&] { return mayQuit.has_value(); }, 60000));
    EXPECT_TRUE(*mayQuit);
    EXPECT_EQ(listedWhenAnswered, QStringList { QStringLiteral("Orders") });
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    // A second repository on the same library file reads the project from storage, so the check
    // does not lean on the workbook open in the store.
    const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
    const SpreadsheetSheet written = fresh.loadWorkbook(repository->listProjects().constFirst().id).activeSheet();
    // The loop numbers orders from 0, so the last of the 5,000 records reads `A-4999`.
    EXPECT_EQ(written.rawValue(written.firstRecordRow() + 4999, 1), QStringLiteral("A-4999"));
}

// --- a file's tables added to the open project ---

TEST_F(FileImportTest, ImportedTablesJoinTheProjectUnderFreeNames)
{
    const QUuid id = openProjectOfTables({ QStringLiteral("Sales"), QStringLiteral("Table") });
    // The edit puts a step on the undo stack and the selection is then moved away from the first
    // cell, so that the import's effect on both can be seen afterwards.
    store->editing().setCellValue(QStringLiteral("Lamp"), ViewCell(2, 1));
    ASSERT_FALSE(store->undoStack().isEmpty());
    storeContext(*store).setSelectedCell(ViewCell(4, 2));

    // The names cover a clash with each of the two open tables and one name with spaces around it.
    // `Sales` becomes `Sales 2`, `Table` becomes `Table 2`, and ` Costs ` loses its spaces and
    // stays unnumbered.
    panels->openAnswers = { writeWorkbook(
        QStringLiteral("Book.xlsx"), { QStringLiteral("Sales"), QStringLiteral(" Costs "), QStringLiteral("Table") }) };
    store->creation().chooseFileToImport();
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Book.xlsx"); }));
    EXPECT_EQ(tableNames(),
        (QStringList { QStringLiteral("Sales"), QStringLiteral("Table"), QStringLiteral("Sales 2"),
            QStringLiteral("Costs"), QStringLiteral("Table 2") }));
    // Indexes 0 and 1 are the tables that were open before, so 2 is the first of the imported
    // ones.
    EXPECT_EQ(store->workbook().activeSheetIndex(), 2);
    // The amount 1 belongs to the file's first worksheet, which shows that the active table holds
    // that sheet's content and not just its name.
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 2), QStringLiteral("1"));
    EXPECT_EQ(store->selectedCell(), ViewCell(1, 1));
    // The formula text must follow the selection to the header cell of the new table, not stay
    // with the cell selected before.
    EXPECT_EQ(store->gridSession().formulaText(), QStringLiteral("Item"));
    // The step recorded by the edit above is gone, so an undo after the import cannot reach back
    // past it.
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_TRUE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
    // The Excel notice belongs to new projects only.
    EXPECT_FALSE(store->alertMessage());

    EXPECT_EQ(savedTableNames(id), tableNames());
}

// A file of `records` records whose third field doubles the second by a formula.
QByteArray stockFile(int records)
{
    // Record 1 stands in row 2 and reads `Item 1,1,=B2*2`; record 300 stands in row 301 and reads
    // `Item 300,300,=B301*2`, which computes to 600. The row in the formula is therefore one more
    // than the record number.
    QByteArray csv = "Item,Price,Double\n";
    for (int record = 1; record <= records; ++record)
        csv += QStringLiteral("Item %1,%1,=B%2*2\n").arg(record).arg(record + 1).toUtf8();
    return csv;
}

TEST_F(FileImportTest, AFileTableJoinsTheOpenProjectFileBesideItsEditedTableComputedAndIndexed)
{
    const QUuid id = openProjectOfTables({ QStringLiteral("Table") });
    // The edit is still unsaved when the import begins, so the save that follows has to carry the
    // old table's change along with the new table.
    store->editing().setCellValue(QStringLiteral("Kept"), ViewCell(2, 1));
    ASSERT_TRUE(store->isDirty());
    // The table arrives with the index of its records by id built off the main thread: the
    // first rows shown and the selection look records up by id at once.
    std::optional<bool> indexedWhenShown;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(store.get(), &SpreadsheetStore::workbookChanged, &context, [&] {
        const Workbook workbook = store->workbook();
        // Only the first change that shows two tables with the second one active is recorded, so
        // an index built later would not hide one that was missing at first.
        if (!indexedWhenShown && workbook.sheets().size() == 2 && workbook.activeSheetIndex() == 1)
            indexedWhenShown = workbook.activeSheet().hasRecordIndex();
    });
    store->creation().importFile(writeFile(QStringLiteral("Stock.csv"), stockFile(300)));
    // This waits on the state and not on the status text, because the save replaces the import's
    // status with its own, as the check of `Saved Plan` below shows.
    ASSERT_TRUE(waitUntil([&] {
        return store->workbook().sheets().size() == 2 && !store->projectLibrary().tableImportProgress()
            && !store->isDirty();
    }));
    ASSERT_TRUE(indexedWhenShown);
    EXPECT_TRUE(*indexedWhenShown);
    EXPECT_EQ(tableNames(), (QStringList { QStringLiteral("Table"), QStringLiteral("Table 2") }));
    EXPECT_EQ(store->workbook().activeSheetIndex(), 1);
    const SpreadsheetSheet shown = store->workbook().activeSheet();
    EXPECT_EQ(shown.displayValue(2, 3), QStringLiteral("2"));
    EXPECT_EQ(shown.displayValue(301, 3), QStringLiteral("600"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Saved Plan"));

    const Workbook saved = repository->loadWorkbook(id);
    ASSERT_EQ(saved.sheets().size(), 2);
    EXPECT_EQ(saved.sheets().at(0).rawValue(2, 1), QStringLiteral("Kept"));
    const SpreadsheetSheet& imported = saved.sheets().at(1);
    // The table keeps its id between the open workbook and the file, so later saves and lookups by
    // id meet the same table.
    EXPECT_EQ(imported.id(), shown.id());
    EXPECT_EQ(imported.name(), QStringLiteral("Table 2"));
    EXPECT_EQ(imported.rawValue(301, 1), QStringLiteral("Item 300"));
    // The file holds both the formula and its computed value, so the number can be read back
    // without losing what it came from.
    EXPECT_EQ(imported.rawValue(301, 3), QStringLiteral("=B301*2"));
    EXPECT_EQ(imported.displayValue(301, 3), QStringLiteral("600"));
    EXPECT_EQ(saved.activeSheetIndex(), 1);
}

// What the window does while the import runs: an edit of the open project during the read stays
// with it beside the new table; a close during the read, with another project opened, leaves the
// project opened next alone, and the first one either without the table (the close ended first)
// or with the whole table (the read answered while the close saved); a close while the tables
// are saved writes them first, and nothing of them reaches the project opened next.
TEST_F(FileImportTest, WhatTheWindowDoesWhileAnImportRunsKeepsTheTablesWhereTheyBelong)
{
    enum class Act { edit, closeAndOpenAnother };
    struct Case {
        const char* name;
        QString stage; // the progress title the window acts at
        Act act;
        QList<qsizetype> firstFileTables; // the counts the first project's file may hold
    };
    const QString reading = QStringLiteral("Importing file");
    const QString saving = QStringLiteral("Saving tables");
    const QList<Case> cases { { "an edit while the file is read", reading, Act::edit, { 2 } },
        { "a close while the file is read", reading, Act::closeAndOpenAnother, { 1, 2 } },
        { "a close while the tables are saved", saving, Act::closeAndOpenAnother, { 2 } } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets a new store, so no open project or progress of the case before can
        // trigger the handler below. The repository is shared, and each case creates its own two
        // projects in it.
        store = panelStore();
        const QUuid first = openProjectOfTables({ QStringLiteral("Table") });
        Workbook other(1, QStringLiteral("Other"), { ProjectRepository::makeStarterTable() }, 0, {}, {});
        const QUuid second = repository->createProject(other);
        bool acted = false;
        QObject context;
        QObject::connect(&store->projectLibrary(), &ProjectLibraryModel::tableImportProgressChanged, &context, [&] {
            const std::optional<ProjectImportProgress>& shown = store->projectLibrary().tableImportProgress();
            // The title alone appears before anything has been read. Waiting for a record count
            // above 0 makes sure that the window acts in the middle of the stage, and `acted` lets
            // it act only once.
            if (acted || !shown || shown->title != test.stage || shown->recordsRead == 0)
                return;
            // The flag is set before the action, since an edit or a close may change the progress
            // and bring the signal back into this handler.
            acted = true;
            if (test.act == Act::edit) {
                store->editing().setCellValue(QStringLiteral("Kept"), ViewCell(2, 1));
                return;
            }
            // The other project is opened only after the close has succeeded; opening it right
            // away would mix two changes of document.
            store->closeActiveDocument([&](bool closed) {
                if (closed)
                    store->openProject(second, QStringLiteral("Opened project"));
            });
        });
        store->creation().importFile(writeFile(QStringLiteral("Stock.csv"), stockFile(300)));
        const QUuid shownAtEnd = test.act == Act::edit ? first : second;
        // Only the import itself takes its progress down.
        ASSERT_TRUE(waitUntil([&] {
            // `acted` has to be part of the condition: without it a stage that was never seen
            // would pass unnoticed. The other terms make sure that the import, the loading of the
            // project opened next and the saving are all over before the files are read.
            return acted && !store->projectLibrary().tableImportProgress() && store->activeProjectID() == shownAtEnd
                && !store->isFullWorkbookLoading() && !store->isDirty();
        }));
        EXPECT_EQ(tableNames().size(), test.act == Act::edit ? 2 : 1);
        const Workbook firstFile = repository->loadWorkbook(first);
        ASSERT_TRUE(test.firstFileTables.contains(firstFile.sheets().size())) << firstFile.sheets().size();
        if (test.act == Act::edit) {
            EXPECT_EQ(firstFile.sheets().at(0).rawValue(2, 1), QStringLiteral("Kept"));
        }
        // When the first project did get the table, its last record must be there as well: 300
        // records below the header end in row 301.
        if (firstFile.sheets().size() == 2) {
            EXPECT_EQ(firstFile.sheets().at(1).rawValue(301, 1), QStringLiteral("Item 300"));
        }
        // Whatever the moment of the close, the project opened next keeps just its own starter
        // table.
        EXPECT_EQ(repository->loadWorkbook(second).sheets().size(), 1);
    }
}

TEST_F(FileImportTest, WithNothingOpenTheImportedTablesMakeAnUntitledWorkbook)
{
    store->creation().importFile(writeFile(QStringLiteral("people.csv"), "Name\nAna\n"));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported people.csv"); }));
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Untitled"));
    EXPECT_EQ(tableNames(), QStringList { QStringLiteral("Table") });
    // The workbook has unsaved changes and no project id, and the library stays empty: the
    // imported table is not in any project until it is saved.
    EXPECT_TRUE(store->isDirty());
    EXPECT_FALSE(store->activeProjectID());
    EXPECT_TRUE(repository->listProjects().isEmpty());

    // The second file's table is numbered past the first.
    store->creation().importFile(writeFile(QStringLiteral("more.csv"), "Name\nBo\n"));
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported more.csv"); }));
    // Both files bring a table with the same default name, so the second one is numbered like any
    // other clash.
    EXPECT_EQ(tableNames(), (QStringList { QStringLiteral("Table"), QStringLiteral("Table 2") }));
}

TEST_F(FileImportTest, AnImportRefusedByTheEditGateShowsNoPanel)
{
    openCloudProject(false);
    storeContext(*store).setHasActiveDocument(true);
    // A file is ready for the panel, so if the gate let the import through it would go on and be
    // noticed. The empty list of requested types shows that the panel was never asked.
    panels->openAnswers = { writeFile(QStringLiteral("people.csv"), "Name\nAna\n") };
    store->creation().chooseFileToImport();
    EXPECT_TRUE(panels->openTypes.isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("This cloud project is read only"));
}

} // namespace
} // namespace zavovoz::testing
