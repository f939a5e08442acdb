/*
 * Holds back the end of an automation job until two waits are over: the future of its run history
 * and, for changes in the open local workbook, the save of their revision. afterRunWrites puts
 * both waits on one shared Pending, and settle alone decides when to call `end`. Whichever wait
 * finishes last settles it with true; a failed history or abandonUnsavedEnds settles it with
 * false.
 */
#include "Store/AutomationRuns/AutomationJobEnding.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"

#include <QFutureWatcher>
#include <QTimer>

namespace zavovoz {

struct AutomationJobEnding::Pending {
    std::function<void(bool)> end;
    bool historyWritten = false;
    bool historyFailed = false;
    bool saved = false;
    bool abandoned = false;
};

AutomationJobEnding::AutomationJobEnding(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

void AutomationJobEnding::afterRunWrites(const std::optional<QUuid>& projectID, RunEffects effects,
    const QFuture<void>& history, std::function<void(bool written)> end)
{
    auto pending = std::make_shared<Pending>();
    pending->end = std::move(end);
    m_pending.append(pending);

    auto* watcher = new QFutureWatcher<void>(&m_context);
    // Connected before setFuture, so that a future finished already is still reported, through the
    // event loop and not inside this call.
    QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context, [this, watcher, pending] {
        watcher->deleteLater();
        try {
            watcher->future().waitForFinished();
            pending->historyWritten = true;
        } catch (...) {
            // The writer's task reports the failure; the job's end waits for nothing more.
            pending->historyFailed = true;
        }
        settle(pending);
    });
    watcher->setFuture(history);

    // The cells a run wrote are in the workbook of this revision; a cloud project's saves go
    // to the service, not to the file that holds the job.
    const bool ownsUnsavedChanges = effects == RunEffects::inWorkbook && projectID && m_store.hasActiveDocument()
        && m_store.activeProjectID() == projectID && !m_store.cloudSession().activeZavovozCloudProject();
    if (!ownsUnsavedChanges) {
        // No settle here: the history's finish is still to come and does it.
        pending->saved = true;
        return;
    }
    m_areas.localSaveQueue().whenRevisionSaved(*projectID, m_store.workbookRevision(), [this, pending] {
        pending->saved = true;
        // Out of the save's own bookkeeping.
        QTimer::singleShot(0, &m_context, [this, pending] { settle(pending); });
    });
}

void AutomationJobEnding::settle(const std::shared_ptr<Pending>& pending)
{
    // A settled end has left the list, so a save reported after a failed history does not call
    // `end` a second time.
    if (!m_pending.contains(pending))
        return;
    const bool failed = pending->historyFailed || pending->abandoned;
    if (!failed && !(pending->historyWritten && pending->saved))
        return;
    m_pending.removeOne(pending);
    pending->end(!failed);
}

void AutomationJobEnding::abandonUnsavedEnds()
{
    // settle removes from m_pending, so the loop walks a copy.
    const QList<std::shared_ptr<Pending>> pending = m_pending;
    for (const std::shared_ptr<Pending>& waiting : pending) {
        if (waiting->saved)
            continue;
        waiting->abandoned = true;
        settle(waiting);
    }
}

} // namespace zavovoz
