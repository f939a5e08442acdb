// A large paste on a disk that is full, on a real project file of 10,000 records: the file's
// write connection may not grow the file past the pages it has (SQLite then answers
// SQLITE_FULL, as it does on a full disk). The refused paste leaves the edits that were open
// before it as they were, in memory and in the dirty set, and the file without any of it; the
// save once space is back writes those edits alone and speaks of nothing that was refused.
#include "CellBatchFixture.h"

#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Store/Context/DiskFullText.h"
#include "TestSupport/LogCapture.h"

namespace zavovoz::testing {
namespace {

constexpr qint64 recordCount = 10000;

class FullDiskPaste : public CellBatchFixture {
protected:
    enum Field : qint64 { label = 1, code, memo };

    // Stock: Label, Code and Memo (text), each record's Label filled, the rest empty.
    void openStock()
    {
        SpreadsheetSheet table = typedTable(QStringLiteral("Parts"),
            { { QStringLiteral("Label"), SheetColumnType::text }, { QStringLiteral("Code"), SheetColumnType::text },
                { QStringLiteral("Memo"), SheetColumnType::text } });
        table.setRowCountHint(recordCount + 1);
        for (qint64 record = 1; record <= recordCount; ++record)
            table.mutableCells().insert(
                CellAddress(record + 1, label), Cell::fromRawValue(QStringLiteral("Part %1").arg(record)));
        table.ensureStableIdentifiers();
        projectID = repository->createProject(Workbook(1, QStringLiteral("Stock"), { table }, 0, {}, {}));
        openLoaded(projectID);
    }

    // The file may hold no more pages than it has now (`full`), or as many as SQLite allows.
    void setDiskFull(bool full) const
    {
        const QString path = repository->projectLocation(projectID).dbPath;
        ProjectConnectionRegistry::actor(path, *repository)->run([full](ProjectConnectionActor::Context& context) {
            SqliteConnection& connection = context.writeConnection();
            qint64 pages = 0;
            connection.queryFirst(
                QStringLiteral("PRAGMA page_count"), {}, [&](const SqliteRow& row) { pages = row.integer(0); });
            connection.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(full ? pages : 1073741823));
        });
    }

    // How many cells of the file hold `text` as their raw value's start.
    qint64 storedCellsStartingWith(const QString& text) const
    {
        SqliteConnection file = SqliteConnection::open(repository->projectLocation(projectID).dbPath);
        qint64 count = 0;
        file.queryFirst(
            QStringLiteral("SELECT COUNT(*) FROM cells WHERE deleted_at IS NULL AND substr(raw_value, 1, ?1) = ?2"),
            { SqlValue(qint64(text.size())), SqlValue(text) }, [&](const SqliteRow& row) { count = row.integer(0); });
        return count;
    }
};

TEST_F(FullDiskPaste, ARefusedPasteLeavesTheOpenEditsAsTheyWereAndTheNextSaveWritesThemAlone)
{
    openStock();
    const QList<CellAddress> typed { CellAddress(2, label), CellAddress(3, label), CellAddress(4, label) };
    for (const CellAddress& address : typed)
        store->editing().setCellValue(QStringLiteral("Typed %1").arg(address.row), ViewCell(address));
    const ProjectDirtySet before = store->projectDirtySet();
    ASSERT_EQ(before.changedCells, QSet<CellAddress>(typed.cbegin(), typed.cend()));

    // 20,000 cells: Code and Memo of every record.
    QStringList lines;
    for (qint64 record = 1; record <= recordCount; ++record)
        lines.append(QStringLiteral("Pasted code %1\tPasted memo %1").arg(record));
    clipboard->text = lines.join(QLatin1Char('\n'));
    select(CellAddress(2, code), CellAddress(2, code));
    setDiskFull(true);
    ASSERT_TRUE(store->editing().pasteFromClipboard());
    ASSERT_TRUE(waitForBulkEdits());

    // The engine says the disk is full: so do the words.
    EXPECT_EQ(store->alertMessage(), DiskFullText::text());
    EXPECT_EQ(store->projectDirtySet().changedCells.size(), 3);
    EXPECT_EQ(store->projectDirtySet(), before) << "nothing of the refused paste is left to write";
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(items().rawValue(2, code), QString());
    EXPECT_EQ(items().rawValue(recordCount + 1, memo), QString());
    EXPECT_EQ(items().rawValue(3, label), QStringLiteral("Typed 3"));
    EXPECT_EQ(storedCellsStartingWith(QStringLiteral("Pasted")), 0);
    EXPECT_EQ(storedCellsStartingWith(QStringLiteral("Typed")), 0);

    // Space is back: the save writes the three typed cells and nothing else.
    setDiskFull(false);
    store->setAlertMessage(std::nullopt);
    LogCapture saves("Autosave");
    save();
    EXPECT_EQ(store->alertMessage(), std::nullopt);
    EXPECT_EQ(store->statusText(), QStringLiteral("Saved Stock"));
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    const QStringList captures = saves.linesContaining(QStringLiteral("local_save_capture"));
    ASSERT_EQ(captures.size(), 1);
    EXPECT_TRUE(captures.first().contains(QStringLiteral(" changedCells=3 deletedCells=0 ")))
        << captures.first().toStdString();
    EXPECT_EQ(storedCellsStartingWith(QStringLiteral("Typed")), 3);
    EXPECT_EQ(storedCellsStartingWith(QStringLiteral("Pasted")), 0);
    EXPECT_EQ(stored(QStringLiteral("Parts")).rawValue(4, label), QStringLiteral("Typed 4"));
}

} // namespace
} // namespace zavovoz::testing
