#include "Store/Saving/AutosaveScheduler.h"

#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/CloudState.h"
#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/SaveTarget.h"
#include "Store/Context/StoreModels.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/LocalProjectSaveJob.h"
#include "Store/Saving/ProjectAutosaveSnapshot.h"

namespace zavovoz {

AutosaveScheduler::AutosaveScheduler(
    DocumentState& document, DirtyState& dirty, SaveTarget& save, StoreModels& models, CloudState& cloud)
    : m_document(document)
    , m_dirty(dirty)
    , m_save(save)
    , m_models(models)
    , m_cloud(cloud)
{
    // Qt's monotonic timers stop counting while the machine sleeps; a save due during sleep
    // runs on waking, which is all the delay is for.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_kind == Kind::local)
            runLocalAutosave();
        else
            runCloudAutosave();
    });
}

void AutosaveScheduler::setDelays(
    std::chrono::milliseconds local, std::chrono::milliseconds cloud, std::chrono::milliseconds retry)
{
    m_localDelay = local;
    m_cloudDelay = cloud;
    m_retryDelay = retry;
}

void AutosaveScheduler::scheduleAutosave()
{
    const CloudSessionModel& cloud = m_cloud.cloudSession();
    if (!cloud.activeZavovozCloudProject()) {
        arm(Kind::local, m_localDelay);
        return;
    }
    if (!cloud.zavovozCloudConflictState()) {
        // Later changes ride along with the waiting cloud save.
        if (!m_hasHandle)
            arm(Kind::cloud, m_cloudDelay);
        return;
    }
    cancelAutosave();
}

void AutosaveScheduler::scheduleRetry()
{
    // A waiting autosave saves this too; one that has already woken keeps its handle.
    if (m_timer.isActive() || m_cloud.cloudSession().activeZavovozCloudProject())
        return;
    arm(Kind::local, m_retryDelay);
}

void AutosaveScheduler::cancelAutosave()
{
    m_timer.stop();
    setHasHandle(false);
}

void AutosaveScheduler::clearAutosaveHandle() { setHasHandle(false); }

void AutosaveScheduler::arm(Kind kind, std::chrono::milliseconds delay)
{
    m_kind = kind;
    m_timer.start(delay);
    setHasHandle(true);
}

void AutosaveScheduler::setHasHandle(bool present)
{
    if (m_hasHandle == present)
        return;
    m_hasHandle = present;
    emit autosaveTaskChanged();
}

void AutosaveScheduler::runLocalAutosave()
{
    // The handle stays: the next scheduling replaces it.
    m_save.requestLocalSave({ LocalProjectSaveReason::autosave, false, false });
}

void AutosaveScheduler::runCloudAutosave()
{
    // Changes made from now on arm the next autosave.
    setHasHandle(false);
    if (!m_document.hasActiveDocument() || !m_dirty.isDirty() || m_models.projectLibrary().isProjectOpening()
        || m_document.isFullWorkbookLoading())
        return;
    const CloudSessionModel& cloud = m_cloud.cloudSession();
    if (!cloud.activeZavovozCloudProject()) {
        // The project became local while the autosave waited.
        if (!m_save.captureAutosaveSnapshot())
            return;
        if (m_save.projectAutosaveWriter())
            m_save.requestLocalSave({ LocalProjectSaveReason::autosave, false, false });
        else
            m_save.saveProjectNow(false);
        return;
    }
    if (!cloud.zavovozCloudConflictState())
        m_cloud.cloudBridge().autosaveActiveCloudProject();
}

} // namespace zavovoz
