// The self-check's waits on a real store: at once when nothing runs, and the sentences of a
// wait that cannot end well.

#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/AutomationAISmokeCheck.h"
#include "SelfChecks/AutomationAISmokeCheckError.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AIRunModel.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace zavovoz::testing {
namespace {

// The sentence the wait failed with; none when it returned.
std::optional<QString> failureOf(const std::function<void()>& wait)
{
    try {
        wait();
    } catch (const AutomationAISmokeCheckError& error) {
        return error.message();
    }
    return std::nullopt;
}

class AutomationAISmokeCheckWaitTest : public ::testing::Test {
protected:
    AutomationAISmokeCheckWaitTest()
        : repository(ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")))
        , check(AutomationAISmokeCheck::makeCheckStore(repository, false))
        , store(*check.store)
    {
    }

    TemporaryFolder folder;
    ProjectRepository repository;
    AutomationAISmokeCheck::CheckStore check;
    SpreadsheetStore& store;
};

TEST_F(AutomationAISmokeCheckWaitTest, TheAutomationWaitEndsOnAnIdleStoreAndRefusesALeftOverAIFlag)
{
    EXPECT_EQ(failureOf([&] { AutomationAISmokeCheck::waitForAutomationWork(store, 5.0); }), std::nullopt);
    // The flag without a run: the wait does not poll for it, it fails at once.
    store.aiRun().setIsLocalAIRunActive(true);
    EXPECT_EQ(failureOf([&] { AutomationAISmokeCheck::waitForAutomationWork(store, 60.0); }),
        QStringLiteral("Use AI automation did not finish"));
}

TEST_F(AutomationAISmokeCheckWaitTest, TheWindowWaitLooksAtTheTimeFirstThenAtTheWindowAndItsAlert)
{
    const auto waitFor = [&](double seconds) {
        return failureOf(
            [&] { AutomationAISmokeCheck::waitForActiveTableWindow(store, QStringLiteral("the table"), seconds); });
    };
    TableDataWindow window;
    window.tableID = store.workbook().activeSheet().id();
    storeContext(store).setActiveTableDataWindow(window);
    EXPECT_EQ(waitFor(5.0), std::nullopt);
    EXPECT_EQ(waitFor(0), QStringLiteral("Timed out waiting for the table"));

    store.setAlertMessage(QStringLiteral("The project could not be opened."));
    EXPECT_EQ(
        waitFor(5.0), QStringLiteral("Store reported an alert during the table: The project could not be opened."));

    // Another table's window does not end the wait; the alert is not looked at then.
    window.tableID = QUuid::createUuid();
    storeContext(store).setActiveTableDataWindow(window);
    EXPECT_EQ(waitFor(0.2), QStringLiteral("Timed out waiting for the table"));
}

} // namespace
} // namespace zavovoz::testing
