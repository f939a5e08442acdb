// The updated-at field of a library project: it shows when each record's own data last
// changed, edits made before the field was added included, and a formula that recomputes
// from another record's cell changes nothing of its own record. Read back from the file.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Structure/StructuralEdits.h"

namespace zavovoz::testing {
namespace {

class RecordTimes : public StoreFixture {
protected:
    enum Column : qint64 { name = 1, qty, note };
    static constexpr const char* longAgo = "2020-01-01T00:00:00Z";

    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }
    // Items: Pen 3, Cup 4 whose note doubles Pen's quantity, Mug 5; every record last changed
    // long ago.
    QUuid createProject()
    {
        SpreadsheetSheet items = typedTable(QStringLiteral("Items"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Qty"), SheetColumnType::number },
                { QStringLiteral("Note"), SheetColumnType::text } });
        const QStringList names { QStringLiteral("Pen"), QStringLiteral("Cup"), QStringLiteral("Mug") };
        for (qsizetype i = 0; i < names.size(); ++i) {
            items.mutableCells().insert(CellAddress(i + 2, name), Cell::fromRawValue(names.at(i)));
            items.mutableCells().insert(CellAddress(i + 2, qty), Cell::fromRawValue(QString::number(i + 3)));
        }
        items.mutableCells().insert(CellAddress(3, note), Cell::fromRawValue(QStringLiteral("=B2*2")));
        items.ensureStableIdentifiers();
        const QUuid id = repository->createProject(Workbook(1, QStringLiteral("Times"), { items }, 0, {}, {}));
        SqliteConnection file = SqliteConnection::open(repository->projectLocation(id).dbPath);
        file.execute(QStringLiteral("UPDATE records SET updated_at = 1577836800000"));
        return id;
    }
    QString shown(qint64 row, qint64 column) const { return store->workbook().activeSheet().displayValue(row, column); }
};

TEST_F(RecordTimes, TheFieldShowsWhenEachRecordsOwnDataChangedAlsoForEditsBeforeItWasAdded)
{
    const QUuid id = createProject();
    openLoaded(id);
    // Pen's quantity: Cup's note recomputes from it, which is no edit of Cup.
    store->editing().setCellValue(QStringLiteral("7"), ViewCell(2, qty));
    save();
    ASSERT_EQ(shown(3, note), QStringLiteral("14"));
    const qint64 updated
        = store->structure().insertRowsOrColumns(4, QStringLiteral("Updated"), SheetColumnType::updatedAt);
    // The table in memory gets the file's times: Pen's edit, the others long ago.
    ASSERT_TRUE(waitUntil([&] { return !shown(2, updated).isEmpty(); }, 30000));
    const QString penTime = shown(2, updated);
    EXPECT_NE(penTime, QString::fromLatin1(longAgo));
    EXPECT_EQ(shown(3, updated), QString::fromLatin1(longAgo));
    EXPECT_EQ(shown(4, updated), QString::fromLatin1(longAgo));
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
    const Workbook file = reopenedProject(id);
    for (const qint64 row : { 2, 3, 4 })
        EXPECT_EQ(file.activeSheet().displayValue(row, updated), shown(row, updated)) << row;
    // An edit shows its record updated at once, in memory as in the file once saved.
    store->editing().setCellValue(QStringLiteral("Mug!"), ViewCell(4, name));
    EXPECT_GE(shown(4, updated), penTime);
    EXPECT_EQ(shown(3, updated), QString::fromLatin1(longAgo));
    save();
    const Workbook saved = reopenedProject(id);
    EXPECT_GE(saved.activeSheet().displayValue(4, updated), penTime);
    EXPECT_EQ(saved.activeSheet().displayValue(3, updated), QString::fromLatin1(longAgo));
}

} // namespace
} // namespace zavovoz::testing
