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

#include <QDateTime>
#include <algorithm>

namespace zavovoz {

AutosaveScheduler::AutosaveScheduler(
    DocumentState& document, DirtyState& dirty, SaveTarget& save, StoreModels& models, CloudState& cloud)
    : m_document(document)
    , m_dirty(dirty)
    , m_save(save)
    , m_models(models)
    , m_cloud(cloud)
    , m_wallClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AutosaveScheduler::wake);
}

void AutosaveScheduler::setWallClock(WallClock clock, std::chrono::milliseconds checkInterval)
{
    m_wallClock = std::move(clock);
    m_checkInterval = checkInterval;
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
    m_delayMilliseconds = delay.count();
    m_wallDeadline = m_wallClock() + m_delayMilliseconds;
    m_sinceArmed.start();
    startCheck(m_delayMilliseconds);
    setHasHandle(true);
}

void AutosaveScheduler::startCheck(qint64 remainingMilliseconds)
{
    m_timer.start(std::chrono::milliseconds(std::clamp<qint64>(remainingMilliseconds, 0, m_checkInterval.count())));
}

void AutosaveScheduler::wake()
{
    // Qt's timers count monotonic time, which stands still while the machine sleeps, so the
    // wall clock decides; the monotonic count still ends a wait whose wall clock was set back.
    const qint64 remaining = std::min(m_wallDeadline - m_wallClock(), m_delayMilliseconds - m_sinceArmed.elapsed());
    if (remaining > 0) {
        startCheck(remaining);
        return;
    }
    if (m_kind == Kind::local)
        runLocalAutosave();
    else
        runCloudAutosave();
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
    // Nothing saves a project whose whole workbook is still loading; the autosave waits
    // another round instead of being dropped with the changes it was armed for.
    if (m_document.isFullWorkbookLoading()) {
        arm(Kind::local, m_localDelay);
        return;
    }
    // The handle stays: the next scheduling replaces it.
    m_save.requestLocalSave({ .reason = LocalProjectSaveReason::autosave });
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
            m_save.requestLocalSave({ .reason = LocalProjectSaveReason::autosave });
        else
            m_save.saveProjectNow(SaveCompletion::inBackground);
        return;
    }
    if (!cloud.zavovozCloudConflictState())
        m_cloud.cloudBridge().autosaveActiveCloudProject();
}

} // namespace zavovoz
