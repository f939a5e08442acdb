#pragma once
// The scheduler of the open project: a tick as soon as it starts (while the whole workbook is
// still loading: as soon as it is in) and then one
// interval after each tick has ended, so ticks never overlap. A tick first takes over the
// interactive jobs whose leases ran out or whose holders' processes ended (they go back into
// the app queue), then saves the project, finds the schedules that are due, has their
// occurrences planned into job rows, advances the planned schedules in the workbook and the
// file, and then claims and runs the due scheduled jobs one at a time under a 300-second
// lease. A job whose outside steps went to the app queue stays leased for that queue, its
// lease kept alive from then on. Time comes from an injectable clock. Owned by the store's
// automation services; main thread only.

#include "Model/Automation/AutomationJob.h"
#include "Model/Automation/AutomationRunSummary.h"
#include "Store/AutomationRuns/ScheduledAutomationPlanning.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace zavovoz {

class SqliteConnection;
class StoreAutomations;
class StoreContext;

class AutomationScheduler {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds tickInterval { 60 };
    static constexpr std::chrono::seconds scheduledLease { 300 };
    static constexpr std::chrono::seconds skipLateness { 300 };

    AutomationScheduler(StoreContext& store, StoreAutomations& automations, Clock clock = {},
        std::chrono::milliseconds interval = tickInterval);
    AutomationScheduler(const AutomationScheduler&) = delete;
    AutomationScheduler& operator=(const AutomationScheduler&) = delete;

    // (Re)starts the ticks of the open project; nothing without one.
    void startAutomationScheduler();
    // Stops the ticks; a tick under way gives nothing more.
    void stopAutomationScheduler();
    bool isRunning() const { return m_running; }
    // A tick that found the opening project's workbook still loading runs now.
    void workbookLoaded();
    bool isProcessingScheduledAutomations() const { return m_processing; }

    // One tick at `now`: the planning off the main thread for a store of the process's own
    // repository, else at once on this thread. `done` gets the summary of the jobs run.
    void processScheduledAutomations(
        const QDateTime& now, std::function<void(std::optional<AutomationRunSummary>)> done);
    std::optional<AutomationRunSummary> processScheduledAutomationsNow(const QDateTime& now);

    QList<DueScheduledAutomationEntry> dueScheduledAutomationEntries(const QDateTime& now) const;
    std::optional<DueScheduledAutomationEntry> dueScheduledAutomationEntry(
        const Automation& automation, const QDateTime& now) const;

    std::optional<AutomationRunSummary> runDueScheduledJobs(const QUuid& projectID, const QDateTime& now);
    bool isJobHeldByAppAutomationQueue(const QUuid& jobID) const;
    QString scheduledJobFailureMessage() const;

private:
    void tick();
    // A tick that waited while the scheduler stopped or moved to another project ends
    // with no summary.
    void endStaleTick(quint64 generation, const std::function<void(std::optional<AutomationRunSummary>)>& done);
    // The tick's due jobs run, the project saved when they applied something, then `done`.
    void runDueJobsAndFinish(const QUuid& projectID, const QDateTime& now,
        const std::function<void(std::optional<AutomationRunSummary>)>& done);
    bool mayTick() const;
    void advanceSchedules(
        const QUuid& projectID, const ScheduledAutomationPlanningResult& planning, const QDateTime& now);
    std::optional<AutomationJob> claimNextScheduledJob(SqliteConnection& connection, const QDateTime& now);
    // Runs a job this tick claimed and ends its row after what the run applied; adds its
    // counts to `totals`.
    void runClaimedScheduledJob(const QUuid& projectID, const AutomationJob& job, AutomationRunSummary& totals);
    void failScheduledJob(const QUuid& projectID, const QUuid& jobID, const QString& message);
    static void failScheduledJob(StoreContext& store, StoreAutomations& automations, const QUuid& projectID,
        const QUuid& jobID, const QString& message);
    // Succeeded under the claim, or failed with the reason.
    static void endScheduledJob(StoreContext& store, StoreAutomations& automations, const QUuid& projectID,
        const AutomationJob& claimed, const std::optional<QString>& failure);

    StoreContext& m_store;
    StoreAutomations& m_automations;
    Clock m_clock;
    std::chrono::milliseconds m_interval;
    bool m_running = false;
    bool m_processing = false;
    // A tick came while the workbook was loading: it waits for the load, not for the interval.
    bool m_tickWaitsForWorkbook = false;
    // Each start or stop moves it on; a tick of an older one gives nothing more.
    quint64 m_generation = 0;
    QTimer m_timer;
    QObject m_context;
};

} // namespace zavovoz
