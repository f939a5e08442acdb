// A save that another connection's write lock refuses, on a real library project, with the
// real busy rule (15 s a write) and the scheduler's real interval: the scheduler's tick looks
// for interrupted automation runs and then saves. The bookkeeping only reads the file, which
// the write-ahead log allows while another holds its write lock, so the save's own attempts
// are the only waits before its alert; once the lock goes, the next save writes the edit.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/LockHolder.h"
#include "Store/Editing/CellEditing.h"
#include "TestSupport/LogCapture.h"

#include <chrono>

namespace zavovoz::testing {
namespace {

using namespace std::chrono_literals;

class HeldLockSave : public StoreFixture { };

TEST_F(HeldLockSave, TheTicksBookkeepingDoesNotWaitOnTheLockedFileAndTheSaveAlertsAfterItsOwnAttempts)
{
    // The application's own services, on the process's repository as the application runs.
    store = builder().processRepository().build();
    // No autosave comes between the tick's save and what the test reads.
    storeAreas(*store).autosaveScheduler().setDelays(
        std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1));
    SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"), { { QStringLiteral("Name"), SheetColumnType::text } });
    tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
    tasks.ensureStableIdentifiers();
    const QUuid projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, {}, {}));
    openLoaded(projectID);
    store->editing().setCellValue(QStringLiteral("Bea"), ViewCell(2, 1));

    LogCapture bookkeeping("AutomationRuns");
    auto holder = std::make_unique<LockHolder>(repository->projectLocation(projectID).dbPath, 600s);
    // What the window shows when the alert comes, and what the bookkeeping had logged by then.
    QString statusAtAlert;
    QStringList bookkeepingAtAlert;
    QObject::connect(store.get(), &SpreadsheetStore::alertMessageChanged, store.get(), [&] {
        if (!store->alertMessage() || !statusAtAlert.isEmpty())
            return;
        statusAtAlert = store->statusText();
        bookkeepingAtAlert = bookkeeping.lines();
        holder->release();
    });
    // The tick comes one interval after the workbook arrived; the save's three writes then wait
    // out the busy rule each.
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 240000));

    EXPECT_EQ(store->alertMessage(),
        QStringLiteral("Zavovoz could not save this project. Your latest edits are still open."));
    EXPECT_EQ(statusAtAlert, QStringLiteral("Project could not be saved"));
    EXPECT_EQ(bookkeepingAtAlert, QStringList()) << "no bookkeeping waited on the locked file before the alert";
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("Bea"));
    EXPECT_EQ(reopenedProject(projectID).activeSheet().rawValue(2, 1), QStringLiteral("Ada"));

    holder.reset();
    store->setAlertMessage(std::nullopt);
    save();
    EXPECT_EQ(store->alertMessage(), std::nullopt);
    EXPECT_EQ(store->statusText(), QStringLiteral("Saved Work"));
    EXPECT_EQ(reopenedProject(projectID).activeSheet().rawValue(2, 1), QStringLiteral("Bea"));
    EXPECT_EQ(bookkeeping.lines(), QStringList());
}

} // namespace
} // namespace zavovoz::testing
