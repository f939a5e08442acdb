#include "Store/Cloud/CloudSaveLanding.h"

#include "Store/Cloud/CloudProjectOpening.h"

namespace zavovoz {

namespace {

bool sameTypedCells(const SpreadsheetSheet& a, const SpreadsheetSheet& b)
{
    for (auto cell = a.cells().begin(); cell != a.cells().end(); ++cell) {
        if (!cell->rawValue.isEmpty() && b.rawValue(cell.key().row, cell.key().column) != cell->rawValue)
            return false;
    }
    for (auto cell = b.cells().begin(); cell != b.cells().end(); ++cell) {
        if (!cell->rawValue.isEmpty() && a.rawValue(cell.key().row, cell.key().column) != cell->rawValue)
            return false;
    }
    return true;
}

} // namespace

StoredCloudProject fetchStoredCloudProject(const cloud::ZavovozCloudClient& client, const QUuid& projectID)
{
    const cloud::ZavovozCloudProjectEnvelope envelope = client.project(projectID);
    ZavovozCloudMaterializedProject made = materializeCloudProject(envelope, std::nullopt, std::nullopt, 0);
    return { envelope.project, std::move(made.workbook), made.patchSavesSinceSnapshot };
}

bool holdsSameContent(const Workbook& stored, const Workbook& mine)
{
    if (stored.sheets().size() != mine.sheets().size() || stored.automations() != mine.automations()
        || stored.recordLinks() != mine.recordLinks())
        return false;
    for (qsizetype i = 0; i < mine.sheets().size(); ++i) {
        const SpreadsheetSheet& a = stored.sheets().at(i);
        const SpreadsheetSheet& b = mine.sheets().at(i);
        if (a.id() != b.id() || a.name() != b.name() || a.usesHeaderRow() != b.usesHeaderRow()
            || a.fieldIDs() != b.fieldIDs() || a.recordIDs() != b.recordIDs() || a.columnTypes() != b.columnTypes()
            || a.fieldOptions() != b.fieldOptions() || a.fieldNames() != b.fieldNames() || a.views() != b.views()
            || !sameTypedCells(a, b))
            return false;
    }
    return true;
}

} // namespace zavovoz
