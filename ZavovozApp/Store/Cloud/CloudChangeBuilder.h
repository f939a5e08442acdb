#pragma once
// The patch of one cloud save: the change operations that turn the table the dirty set names
// from its last saved state into its current one, or none when the change cannot travel as a
// patch (the caller then saves a whole snapshot). A pure function; any thread.

#include "Persistence/Repository/ProjectDirtySet.h"
#include "Store/Cloud/ZavovozCloudChangeOp.h"

#include <optional>

namespace zavovoz {

class Workbook;

// In this order: at most one appendRecords, one upsertField per changed field and one
// upsertView per changed view (each in upper-case identifier text order), then at most one
// clearCells and one setCells; never an empty list. `savedShapes` is the workbook's shape map
// after its last cloud open or save.
std::optional<ZavovozCloudChangeOps> makeChangeOps(
    const Workbook& workbook, const ProjectDirtySet& dirtySet, const ZavovozCloudTableShapes& savedShapes);

// What a cloud save sends as a patch: the builder's list when no snapshot is forced or asked
// for, fewer than cloudPatchSavesPerSnapshot patches followed the last snapshot, and the list
// measures below cloudPatchByteLimit. None: the save sends a whole snapshot.
std::optional<ZavovozCloudChangeOps> cloudPatchForSave(const Workbook& workbook, const ProjectDirtySet& dirtySet,
    const ZavovozCloudTableShapes& savedShapes, int patchSavesSinceSnapshot, bool snapshotRequested,
    bool forceSnapshot);

} // namespace zavovoz
