#pragma once
// The open document's unsaved state: the dirty flag, the dirty set and the two marks other
// areas leave in it. Implemented by SpreadsheetStore; main thread only.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/ProjectDirtySet.h"

#include <QUuid>
#include <optional>

namespace zavovoz {

class DirtyState {
public:
    virtual ~DirtyState() = default;

    virtual bool isDirty() const = 0;
    // Every write that leaves it true schedules the autosave.
    virtual void setIsDirty(bool dirty) = 0;
    virtual const ProjectDirtySet& projectDirtySet() const = 0;
    virtual void setProjectDirtySet(const ProjectDirtySet& dirtySet) = 0;
    virtual void markFullSaveRequired() = 0;
    virtual void markViewDirty(const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table) = 0;
};

} // namespace zavovoz
