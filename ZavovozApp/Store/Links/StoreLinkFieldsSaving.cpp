// How a field setup reaches the project file: pending edits first, then each table the setup
// changed on its own (a full save only when fields went or moved), the link lists it rewrote,
// and the project read back so that the open workbook equals the stored one.
#include "Store/Links/StoreLinkFields.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/FieldSetupSaves.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/Logging.h"

namespace zavovoz {

namespace {

bool isLocalProject(StoreContext& store)
{
    return store.activeProjectID() && !store.cloudSession().activeZavovozCloudProject();
}

} // namespace

bool StoreLinkFields::saveBeforeFieldSetup()
{
    if (!isLocalProject(m_store))
        return true;
    if (m_store.isDirty() || !m_store.projectDirtySet().isEmpty())
        m_store.saveProjectNow(SaveCompletion::awaited);
    return !m_store.isDirty() && m_store.projectDirtySet().isEmpty();
}

bool StoreLinkFields::saveAndReloadAfterFieldSetup(
    const Workbook& before, bool pendingSaved, const QList<LinkedRecordReplacement>& linkLists)
{
    const auto saveNow = [this](const std::optional<ProjectDirtySet>& dirty) {
        if (dirty)
            m_store.setProjectDirtySet(*dirty);
        else
            m_store.markFullSaveRequired();
        m_store.setIsDirty(true);
        m_areas.autosaveScheduler().cancelAutosave();
        m_store.saveProjectNow(SaveCompletion::awaited);
    };
    if (!isLocalProject(m_store)) {
        // A cloud project is sent whole; a document outside the library waits for its save.
        saveNow(std::nullopt);
        return true;
    }
    // Unsaved edits of before the setup would be lost from a narrower dirty set.
    const std::optional<QList<ProjectDirtySet>> saves
        = pendingSaved ? FieldSetupSaves::tableSaves(before, m_store.workbook()) : std::nullopt;
    if (!saves) {
        saveNow(std::nullopt);
    } else {
        for (const ProjectDirtySet& save : *saves) {
            saveNow(save);
            if (m_store.isDirty())
                break;
        }
    }
    if (m_store.isDirty() || !m_store.projectDirtySet().isEmpty())
        return false; // the save reported its failure; the open workbook keeps the setup
    const QUuid projectID = *m_store.activeProjectID();
    ProjectRepository& repository = m_store.projectRepository();
    try {
        if (!linkLists.isEmpty())
            repository.replaceLinkedRecords(linkLists, projectID);
    } catch (const std::exception& failure) {
        Logging::error(
            "StoreLinks", QStringLiteral("link lists not written: ") + ProjectRepository::errorText(failure));
    }
    try {
        const Workbook loaded = repository.openProject(projectID);
        m_store.setWorkbook(loaded);
        m_store.setProjectDirtySet({});
        m_areas.visibleGrid().dropVisibleGridCache();
        m_store.resetTableDataSources();
    } catch (const std::exception& failure) {
        // The open workbook already holds the setup.
        Logging::error("StoreLinks", QStringLiteral("reload failed: ") + ProjectRepository::errorText(failure));
    }
    return true;
}

} // namespace zavovoz
