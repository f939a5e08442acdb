// Saves that cannot write, on a library project of 500 records in a real file: a failed save
// before a structural delete's read-back keeps the open edits, and a project whose file or
// folder went while it was open is written anew by its next save.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <functional>

namespace zavovoz::testing {
namespace {

constexpr qint64 itemCount = 500;
const QString stillOpenAlert = QStringLiteral("Zavovoz could not save this project. Your latest edits are still open.");

class SavesThatFail : public StoreFixture {
protected:
    // Items: Name and Code of 500 records; People: Name and Owns, a link to Items shown by
    // Code. Ana owns items 1 and 2, Bo item 2.
    static Workbook linkedWorkbook()
    {
        SpreadsheetSheet items = typedTable(QStringLiteral("Items"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Code"), SheetColumnType::text } });
        items.setRowCountHint(itemCount + 1);
        for (qint64 i = 1; i <= itemCount; ++i) {
            items.mutableCells().insert(CellAddress(i + 1, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(i)));
            items.mutableCells().insert(CellAddress(i + 1, 2), Cell::fromRawValue(QStringLiteral("C%1").arg(i)));
        }
        items.ensureStableIdentifiers();
        SpreadsheetSheet people = typedTable(QStringLiteral("People"),
            { { QStringLiteral("Name"), SheetColumnType::text },
                { QStringLiteral("Owns"), SheetColumnType::linkedRecord } });
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(items.id(), std::nullopt, true, items.fieldID(2));
        people.mutableFieldOptions().insert(2, link);
        people.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ana")));
        people.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Bo")));
        people.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("C1, C2")));
        people.mutableCells().insert(CellAddress(3, 2), Cell::fromRawValue(QStringLiteral("C2")));
        people.ensureStableIdentifiers();
        const QUuid owns = *people.fieldID(2);
        const QList<WorkbookRecordLink> links = {
            { *people.recordID(2), owns, { *items.recordID(2), *items.recordID(3) } },
            { *people.recordID(3), owns, { *items.recordID(3) } },
        };
        return Workbook(1, QStringLiteral("Inventory"), { items, people }, 0, {}, links);
    }

    // A new store on a new project.
    void open()
    {
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        workbook = linkedWorkbook();
        projectID = repository->createProject(workbook);
        openLoaded(projectID);
    }
    QString databasePath() const { return repository->projectLocation(projectID).dbPath; }

    // The file refuses every save (each one writes project_meta first) and still reads.
    void breakSaves() const
    {
        writeToFile(QStringLiteral(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON project_meta BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON project_meta BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    }
    void mendSaves() const { writeToFile(QStringLiteral("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;")); }
    // Writes as the program's own writers of the file do: after them at its write gate (which a
    // background read of the open project's rows holds too) and waiting out a busy file.
    void writeToFile(const QString& script) const { writeToFileAt(databasePath(), script); }
    static void writeToFileAt(const QString& path, const QString& script)
    {
        WriteGateLock gate(ProjectWriteGateRegistry::gate(path));
        SqliteConnection file = SqliteConnection::open(path);
        ProjectRepository::applyConnectionPragmas(file);
        file.executeScript(script);
    }

    Workbook reopened() const { return reopenedProject(projectID); }
    // The Name of the item whose record is `recordID`, in `work`; empty when it is not there.
    QString itemName(const Workbook& work, const QUuid& recordID) const
    {
        const SpreadsheetSheet& items = work.sheets().at(*work.indexOfSheet(workbook.sheets().at(0).id()));
        const std::optional<qint64> row = items.rowForRecordID(recordID);
        return row ? items.rawValue(*row, 1) : QString();
    }
    QUuid item(qint64 number) const { return *workbook.sheets().at(0).recordID(number + 1); }
    // Link lists in the order of their source records.
    static QList<WorkbookRecordLink> sorted(QList<WorkbookRecordLink> links)
    {
        std::sort(links.begin(), links.end(), [](const WorkbookRecordLink& a, const WorkbookRecordLink& b) {
            return a.sourceRecordID.toString() < b.sourceRecordID.toString();
        });
        return links;
    }

    Workbook workbook;
    QUuid projectID;
};

TEST_F(SavesThatFail, AStructuralDeleteWhoseSaveFailsKeepsTheOpenEditsInsteadOfReadingTheFileBack)
{
    const struct Case {
        const char* what;
        std::function<void()> before; // with saves still working
        std::function<void()> act;
        std::optional<qint64> deletedItem;
        // An edit with a step of its own would end the redo steps.
        UndoRecording typing = UndoRecording::record;
    } cases[] = {
        { "a row delete from a link target", {}, [this] { store->structure().deleteRows({ TableRow(3) }); }, 2 },
        { "a column delete of the field a link shows", {}, [this] { store->structure().deleteColumn(2); },
            std::nullopt },
        { "a redo of a row delete",
            [this] {
                store->structure().deleteRows({ TableRow(3) });
                ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
                ASSERT_FALSE(store->undoStack().isEmpty()) << store->statusText().toStdString();
                const SheetCommand step = store->undoStack().last();
                ASSERT_TRUE(storeAreas(*store).undoHistory().undo(step));
                save();
            },
            [this] {
                ASSERT_FALSE(store->redoStack().isEmpty());
                const SheetCommand step = store->redoStack().last();
                ASSERT_TRUE(storeAreas(*store).undoHistory().redo(step));
            },
            2, UndoRecording::skip },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        if (c.before)
            c.before();
        store->editing().setCellValue(QStringLiteral("Edited"), ViewCell(401, 1), c.typing); // item 400
        breakSaves();
        c.act();
        ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));

        EXPECT_EQ(store->alertMessage(), stillOpenAlert);
        EXPECT_TRUE(store->isDirty());
        EXPECT_FALSE(store->projectDirtySet().isEmpty());
        EXPECT_EQ(itemName(store->workbook(), item(400)), QStringLiteral("Edited"));
        if (c.deletedItem) {
            EXPECT_TRUE(itemName(store->workbook(), item(*c.deletedItem)).isEmpty());
            // The links of the record that went are gone in memory as the file will have them.
            for (const WorkbookRecordLink& link : store->workbook().recordLinks())
                EXPECT_FALSE(link.targetRecordIDs.contains(item(*c.deletedItem)));
        } else {
            EXPECT_EQ(store->workbook().sheets().at(0).columnCountHint(), 1);
        }
        // The file was not written.
        EXPECT_EQ(itemName(reopened(), item(400)), QStringLiteral("Item 400"));

        store->setAlertMessage(std::nullopt);
        mendSaves();
        save();
        EXPECT_EQ(store->alertMessage(), std::nullopt);
        const Workbook file = reopened();
        EXPECT_EQ(itemName(file, item(400)), QStringLiteral("Edited"));
        EXPECT_EQ(file.sheets().at(0).recordIDs(), store->workbook().sheets().at(0).recordIDs());
        EXPECT_EQ(file.sheets().at(0).recordIDs().size(), c.deletedItem ? itemCount - 1 : itemCount);
        EXPECT_EQ(file.sheets().at(0).columnCountHint(), c.deletedItem ? 2 : 1);
    }
}

TEST_F(SavesThatFail, AProjectWhoseFileOrFolderWentWhileOpenIsWrittenAnewByItsNextSave)
{
    const struct Case {
        const char* what;
        std::function<void(const QString& path)> remove;
    } cases[] = {
        // The side files stay: the open connection still holds them.
        { "the file", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); } },
        // A read of the open project in the background may put a side file back while the
        // folder is emptied; the folder has gone once a removal finds nothing left.
        { "the folder",
            [](const QString& path) {
                QDir folder = QFileInfo(path).dir();
                QDeadlineTimer deadline(10000);
                while (!folder.removeRecursively() && !deadline.hasExpired())
                    QThread::msleep(10);
                ASSERT_FALSE(folder.exists());
            } },
        { "the file, with another one put in its place",
            [](const QString& path) {
                ASSERT_TRUE(QFile::remove(path));
                writeToFileAt(path, QStringLiteral("CREATE TABLE unrelated (id INTEGER);"));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        store->editing().setCellValue(QStringLiteral("Before"), ViewCell(2, 1));
        save();
        const QList<WorkbookRecordLink> links = store->workbook().recordLinks();
        ASSERT_EQ(links.size(), 2);

        c.remove(databasePath());
        store->editing().setCellValue(QStringLiteral("Edited"), ViewCell(401, 1));
        save();
        EXPECT_EQ(store->alertMessage(), std::nullopt);
        EXPECT_EQ(store->statusText(), QStringLiteral("Saved ") + store->workbook().name());
        EXPECT_FALSE(store->isDirty());

        // A later edit reaches the new file through the connection opened on it.
        store->editing().setCellValue(QStringLiteral("Later"), ViewCell(3, 1));
        save();
        const Workbook file = reopened();
        EXPECT_EQ(itemName(file, item(1)), QStringLiteral("Before"));
        EXPECT_EQ(itemName(file, item(400)), QStringLiteral("Edited"));
        EXPECT_EQ(itemName(file, item(2)), QStringLiteral("Later"));
        EXPECT_EQ(file.sheets().at(0).recordIDs().size(), itemCount);
        EXPECT_EQ(file.sheets().at(1).rawValue(2, 1), QStringLiteral("Ana"));
        EXPECT_EQ(sorted(file.recordLinks()), sorted(links));

        // Closed and opened again, the project is found with all of it.
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        openLoaded(projectID);
        EXPECT_EQ(itemName(store->workbook(), item(400)), QStringLiteral("Edited"));
        EXPECT_EQ(sorted(store->workbook().recordLinks()), sorted(links));
    }
}

} // namespace
} // namespace zavovoz::testing
