// Exporting the active table as CSV and XLSX: the panel, the bytes written, the toast's
// status and the waits for a workbook still loading.

#include "CreationFixture.h"
#include "ScriptedFilePanels.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/XLSXWorkbookReader.h"
#include "Store/Core/FileExport.h"
#include "Store/Models/StoreToasts.h"
#include "TestSupport/StoreContextAccess.h"

#include <QFile>
#include <QSemaphore>

namespace zavovoz::testing {
namespace {

using Kind = FileExportStatus::Kind;

// The fixture pairs a store whose save panels are scripted with a workbook load that has to pass a
// semaphore. A test opens a project, starts an export through `fileExport()`, runs the event loop
// until the toast reaches the exported phase and then reads the file back from disk. Taking the
// permit before `openProject()` keeps the project in its loading state until the test gives it
// back.
class FileExportTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder()
                    .filePanels(panels)
                    .loadWorkbook([gate = gate](const QString& libraryPath, const QUuid& projectID) {
                        // A load takes the permit and returns it at once, so it never uses the
                        // gate up: with the permit free, loads pass one after another, and with
                        // the permit held by a test they block here. The lambda holds its own
                        // shared pointer to the semaphore, so it does not depend on the fixture's
                        // member.
                        gate->acquire();
                        gate->release();
                        return ProjectRepository(ProjectRepository::Location::libraryFile, libraryPath)
                            .loadWorkbook(projectID);
                    })
                    .build();
    }

    void TearDown() override
    {
        // A load still waiting must not hold the store's pool at its end.
        if (gate->available() == 0)
            gate->release();
    }

    // A library project "Plan" of one table with `records` records, opened from its shell;
    // its whole workbook arrives once the test opens the gate.
    QUuid openProject(int records)
    {
        // Record 2 becomes `Item 2,20,"a, b"`. The comma inside the quotes makes an export that
        // forgets to quote the field differ from the expected text.
        QString csv = QStringLiteral("Item,Amount,Note\n");
        for (int i = 1; i <= records; ++i)
            csv += QStringLiteral("Item %1,%2,\"a, b\"\n").arg(i).arg(i * 10);
        const Workbook workbook
            = DelimitedTextParser::makeTable(DelimitedTextParser::parse(csv), QStringLiteral("Plan"));
        const QUuid id = repository->createProject(workbook);
        store->openProject(id, QStringLiteral("Opened project"));
        // The shell is read off the main thread; the project is open once it is in.
        EXPECT_TRUE(waitUntil([&] { return store->activeProjectID() == id; }, 30000));
        // The wait above is an EXPECT because GoogleTest's fatal assertions need a function
        // returning void. On return only the shell is sure to be in, so tests that need every
        // record wait for `isFullWorkbookLoading()` to turn false as well.
        return id;
    }

    // Lines are joined rather than ended, so the last record has no newline after it: one record
    // gives the header, a newline and `Item 1,10,"a, b"`.
    static QString expectedCSV(int records)
    {
        QStringList lines { QStringLiteral("Item,Amount,Note") };
        for (int i = 1; i <= records; ++i)
            lines.append(QStringLiteral("Item %1,%2,\"a, b\"").arg(i).arg(i * 10));
        return lines.join(QLatin1Char('\n'));
    }

    // A file that cannot be opened also gives empty bytes, so a comparison with an empty array
    // needs its own check that the file exists.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // With no toast at all this is false, so a wait on it can begin before the export has shown
    // any status.
    bool exported() const
    {
        const auto& status = store->toasts().fileExportStatus();
        return status && status->phase == FileExportStatus::Phase::exported;
    }

    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    // One permit at the start leaves the gate open for tests that do not touch it.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(1);
};

TEST_F(FileExportTest, EveryRecordIsWrittenAsCSVWithTheSuccessToast)
{
    openProject(3);
    // With the whole workbook in, the export starts inside the call itself, and the checks that
    // follow it need no wait.
    ASSERT_TRUE(waitUntil([&] { return !store->isFullWorkbookLoading(); }));
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    panels->saveAnswers = { QUrl::fromLocalFile(path) };
    store->fileExport().exportActiveTable();

    ASSERT_EQ(panels->saveRequests.size(), 1);
    EXPECT_EQ(panels->saveRequests.first().proposedName, QStringLiteral("Plan.csv"));
    EXPECT_EQ(panels->saveRequests.first().types, QList<ContentType> { ContentTypes::csv() });
    // The event loop has not run since the call, so the request, this status and the toast's phase
    // are what the call left behind before any writing was answered.
    EXPECT_EQ(store->statusText(), QStringLiteral("Exporting CSV"));
    ASSERT_TRUE(store->toasts().fileExportStatus());
    EXPECT_EQ(store->toasts().fileExportStatus()->phase, FileExportStatus::Phase::exporting);

    ASSERT_TRUE(waitUntil([&] { return exported(); }));
    EXPECT_EQ(QString::fromUtf8(bytesOf(path)), expectedCSV(3));
    EXPECT_EQ(store->statusText(), QStringLiteral("Exported CSV"));
    const FileExportStatus status = *store->toasts().fileExportStatus();
    EXPECT_EQ(status.kind, Kind::csv);
    EXPECT_EQ(status.fileName, QStringLiteral("out.csv"));
    EXPECT_EQ(status.fileURL, QUrl::fromLocalFile(path));
    EXPECT_FALSE(store->alertMessage());

    // The toast's button shows the file; an id that is not the toast's shows nothing.
    store->fileExport().revealExportedFile(QUuid::createUuid());
    EXPECT_TRUE(panels->revealed.isEmpty());
    store->fileExport().revealExportedFile(status.id);
    EXPECT_EQ(panels->revealed, QList<QUrl> { QUrl::fromLocalFile(path) });
}

TEST_F(FileExportTest, TheActiveTableIsWrittenAsAnExcelWorkbook)
{
    openProject(4);
    ASSERT_TRUE(waitUntil([&] { return !store->isFullWorkbookLoading(); }));
    const QString path = folder.filePath(QStringLiteral("out.xlsx"));
    panels->saveAnswers = { QUrl::fromLocalFile(path) };
    store->fileExport().exportActiveTableAsXLSX();
    EXPECT_EQ(panels->saveRequests.first().proposedName, QStringLiteral("Plan.xlsx"));
    EXPECT_EQ(panels->saveRequests.first().types, QList<ContentType> { ContentTypes::xlsx() });
    EXPECT_EQ(store->statusText(), QStringLiteral("Exporting Excel"));

    ASSERT_TRUE(waitUntil([&] { return exported(); }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Exported Excel"));
    EXPECT_EQ(store->toasts().fileExportStatus()->kind, Kind::xlsx);
    const SpreadsheetSheet read = XLSXWorkbookReader::read(path).activeSheet();
    const SpreadsheetSheet shown = store->workbook().activeSheet();
    // Row 1 is the header and rows 2 to 5 are the four records, each three columns wide.
    for (qint64 row = 1; row <= 5; ++row) {
        for (qint64 column = 1; column <= 3; ++column)
            EXPECT_EQ(read.rawValue(row, column), shown.rawValue(row, column)) << row << "," << column;
    }
    // Two empty sheets would also agree cell by cell; this fixed value shows that the last record
    // really came through.
    EXPECT_EQ(read.rawValue(5, 1), QStringLiteral("Item 4"));
}

TEST_F(FileExportTest, AnExportWaitsForTheWholeWorkbookOfAProjectStillLoading)
{
    // The permit has to be taken before the project opens, otherwise the load could slip through
    // and the assertion that it is still loading would fail.
    gate->acquire();
    openProject(250);
    ASSERT_TRUE(store->isFullWorkbookLoading());
    const QString path = folder.filePath(QStringLiteral("all.csv"));
    store->fileExport().exportActiveTable(Kind::csv, QUrl::fromLocalFile(path));
    // The event loop runs so that an export started too early would have its chance to write the
    // file or show a toast.
    runEventLoop(50);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(store->toasts().fileExportStatus());

    gate->release();
    ASSERT_TRUE(waitUntil([&] { return exported(); }));
    EXPECT_EQ(QString::fromUtf8(bytesOf(path)), expectedCSV(250));
}

TEST_F(FileExportTest, AFailedOrCancelledExportSaysSoOrNothing)
{
    // Cancelled: no status, no task, no message.
    store->fileExport().exportActiveTable();
    EXPECT_FALSE(store->toasts().fileExportStatus());
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
    EXPECT_EQ(panels->saveRequests.first().proposedName, QStringLiteral("Untitled.csv"));

    struct Case {
        Kind kind;
        QString status;
        QString alert;
    };
    const Case cases[] = {
        { Kind::csv, QStringLiteral("CSV export failed"),
            QStringLiteral("Zavovoz could not export this CSV file. Try another folder or file name.") },
        { Kind::xlsx, QStringLiteral("Excel export failed"),
            QStringLiteral("Zavovoz could not export this Excel file. Try another folder or file name.") },
    };
    // The folders `missing/folder` are never made, so the file cannot be created at this path.
    const QUrl unwritable = QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing/folder/out.file")));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.status.toStdString());
        // A message left by the previous case would end the wait below at once.
        store->setAlertMessage(std::nullopt);
        store->fileExport().exportActiveTable(test.kind, unwritable);
        ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }));
        EXPECT_EQ(store->alertMessage(), std::optional<QString>(test.alert));
        EXPECT_EQ(store->statusText(), test.status);
        EXPECT_FALSE(store->toasts().fileExportStatus());
    }
}

TEST_F(FileExportTest, AnEmptyTableWritesOneEmptyField)
{
    const QString path = folder.filePath(QStringLiteral("empty.csv"));
    Workbook workbook = store->workbook();
    SpreadsheetSheet table = workbook.activeSheet();
    table.setCells({});
    workbook.setActiveSheet(table);
    storeContext(*store).setWorkbook(workbook);
    store->fileExport().exportActiveTable(Kind::csv, QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitUntil([&] { return exported(); }));
    EXPECT_TRUE(QFile::exists(path));
    // One empty field takes no bytes, which is why the check above first makes sure that the file
    // is there.
    EXPECT_EQ(bytesOf(path), QByteArray());
}

} // namespace
} // namespace zavovoz::testing
