#pragma once
// Telling whether a cloud save whose answer never came landed: the service's project as it
// stands now, and whether it holds exactly what a save sends.

#include "Cloud/ZavovozCloudClient.h"
#include "Model/Workbook.h"

#include <QUuid>

namespace zavovoz {

struct StoredCloudProject {
    cloud::ZavovozCloudProjectSummary summary;
    Workbook workbook;
    qint64 patchSaves = 0; // versions saved since the last snapshot
};

// The project as the service holds it now. Blocks; off the main thread.
StoredCloudProject fetchStoredCloudProject(const cloud::ZavovozCloudClient& client, const QUuid& projectID);

// Whether the service's project already holds what `mine` would save: every table with its
// fields, records, views and typed values, the automations and the record links. What the
// application derives (computed values, sizes) is left aside. Pure; any thread.
bool holdsSameContent(const Workbook& stored, const Workbook& mine);

} // namespace zavovoz
