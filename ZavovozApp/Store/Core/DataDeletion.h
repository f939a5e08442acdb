#pragma once
// Deleting every project and the application's data: every live store of the process stops
// its work, the files go, and every store returns to its empty state. Also the list of the
// stores alive in this process. Owned by its store; main thread only.

#include <QList>
#include <exception>
#include <functional>

namespace zavovoz {

class SpreadsheetStore;

class DataDeletion {
public:
    explicit DataDeletion(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    // `done` gets the failure, if any.
    void deleteAllData(std::function<void(std::exception_ptr failure)> done);

    // The stores alive in this process, in the order they were made.
    static QList<SpreadsheetStore*> liveStores();
    static void registerLiveStore(SpreadsheetStore* store);
    static void unregisterLiveStore(SpreadsheetStore* store);

private:
    void cancelAllTasks();
    // `done` once no AI prompt run and no app automation run of the store is going (at once
    // when none is).
    void whenRunsEnded(std::function<void()> done);
    void resetAfterDataDeletion();
    // The second half of deleteAllData, once every store's work has stopped.
    void deleteAllDataFiles(std::function<void(std::exception_ptr failure)> done);

    SpreadsheetStore& m_store;
};

} // namespace zavovoz
