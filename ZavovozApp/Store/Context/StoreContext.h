#pragma once
// The whole of a store as the subsystems plugged into it (the cloud bridge, the automation
// runtime) see it: every small context interface at once. The store's own collaborators take
// only the interfaces they use. SpreadsheetStore implements it; main thread only.

#include "Store/Context/ChangeAdmission.h"
#include "Store/Context/CloudState.h"
#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/EditOperations.h"
#include "Store/Context/OpenDocument.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/SaveTarget.h"
#include "Store/Context/SelectionState.h"
#include "Store/Context/ServiceAccess.h"
#include "Store/Context/StatusLine.h"
#include "Store/Context/StoreModels.h"
#include "Store/Context/TableOverlays.h"
#include "Store/Context/UndoStacks.h"

namespace zavovoz {

class StoreAreas;

class StoreContext : public DocumentState,
                     public DirtyState,
                     public SaveTarget,
                     public UndoStacks,
                     public SelectionState,
                     public RowWindows,
                     public StatusLine,
                     public StoreModels,
                     public CloudState,
                     public EditOperations,
                     public ChangeAdmission,
                     public ServiceAccess,
                     public TableOverlays,
                     public OpenDocument {
public:
    ~StoreContext() override = default;
    // The store's areas, for the subsystems that call them.
    virtual StoreAreas& areas() = 0;
};

} // namespace zavovoz
