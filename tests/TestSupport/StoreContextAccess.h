#pragma once
// The tests' one door into a store's private context: what the store's areas see of it
// (storeContext(store).setWorkbook(…) to lay out a document, the writers and the data sources
// a test inspects) and the plumbing the areas share (storeAreas(store).localSaveQueue(), the
// dirty marks, the undo history, …), which no view can reach. Only this header may define the
// class the store befriends (Layering.IncludeLevels refuses another definition). Main thread
// only, as the store.

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreViews.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <memory>

namespace zavovoz {

class StoreContextAccess {
public:
    static StoreContext& context(SpreadsheetStore& store) { return store; }
    static StoreAreas& areas(SpreadsheetStore& store) { return store; }
    // The store behind a context handed to the store's service factories.
    static SpreadsheetStore& store(StoreContext& context)
    {
        return *qobject_cast<SpreadsheetStore*>(context.storeObject());
    }
    static ProjectCreationWriter* projectCreationWriter(const SpreadsheetStore& store)
    {
        return store.projectCreationWriter();
    }
    static AutomationRunHistoryWriter* automationRunHistoryWriter(const SpreadsheetStore& store)
    {
        return store.automationRunHistoryWriter();
    }
    // The views area's change mechanism alone, without an edit's follow-up (as a board's edit
    // runs it): a view laid out for a test, marked for nothing.
    static void changeActiveView(SpreadsheetStore& store, const std::function<void(SheetView&)>& change)
    {
        store.views().updateActiveView(change);
    }
    static std::shared_ptr<TableDataSource> tableDataSource(SpreadsheetStore& store, const QUuid& tableID)
    {
        return store.tableDataSource(tableID);
    }
};

// Found by argument lookup from every test's namespace.
inline StoreContext& storeContext(SpreadsheetStore& store) { return StoreContextAccess::context(store); }
inline StoreAreas& storeAreas(SpreadsheetStore& store) { return StoreContextAccess::areas(store); }

} // namespace zavovoz
