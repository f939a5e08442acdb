#include "Store/Saving/AutosaveScheduler.h"

#include "Store/Cloud/CloudBridge.h"
#include "Store/Core/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/LocalProjectSaveJob.h"
#include "Store/Saving/ProjectAutosaveSnapshot.h"

namespace zavovoz {

AutosaveScheduler::AutosaveScheduler(StoreContext& store)
    : m_store(store)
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
    const CloudSessionModel& cloud = m_store.cloudSession();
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
    if (m_timer.isActive() || m_store.cloudSession().activeZavovozCloudProject())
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
    m_store.requestLocalSave({ LocalProjectSaveReason::autosave, false, false });
}

void AutosaveScheduler::runCloudAutosave()
{
    // Changes made from now on arm the next autosave.
    setHasHandle(false);
    if (!m_store.hasActiveDocument() || !m_store.isDirty() || m_store.projectLibrary().isProjectOpening()
        || m_store.isFullWorkbookLoading())
        return;
    const CloudSessionModel& cloud = m_store.cloudSession();
    if (!cloud.activeZavovozCloudProject()) {
        // The project became local while the autosave waited.
        if (!m_store.captureAutosaveSnapshot())
            return;
        if (m_store.projectAutosaveWriter())
            m_store.requestLocalSave({ LocalProjectSaveReason::autosave, false, false });
        else
            m_store.saveProjectNow(false);
        return;
    }
    if (!cloud.zavovozCloudConflictState())
        m_store.cloudBridge().autosaveActiveCloudProject();
}

} // namespace zavovoz
