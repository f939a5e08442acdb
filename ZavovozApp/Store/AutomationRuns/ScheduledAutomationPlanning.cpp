#include "Store/AutomationRuns/ScheduledAutomationPlanning.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

namespace zavovoz {

ScheduledAutomationPlanningResult planScheduledAutomationJobs(const ScheduledAutomationScanRequest& request)
{
    ScheduledAutomationPlanningResult result;
    std::unique_ptr<ProjectRepository> repository;
    for (const DueScheduledAutomationEntry& entry : request.entries) {
        if (!entry.shouldCreateJobs) {
            result.plannedEntries.append(entry);
            continue;
        }
        try {
            if (!repository)
                repository
                    = std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, request.storeURL);
            const QList<QUuid> records
                = repository->recordIDsMatchingConditions(request.projectID, entry.tableID, entry.conditions);
            QList<AutomationJob> jobs;
            for (const QUuid& recordID : records)
                jobs.append(AutomationJob::make(UuidText::createOrdered(), entry.automationID, entry.scheduleID,
                    entry.tableID, recordID, entry.scheduledFor, AutomationJobStatus::pending, std::nullopt, 0,
                    std::nullopt, std::nullopt, std::nullopt, request.now, request.now, std::nullopt, std::nullopt,
                    AutomationJobKind::scheduled, std::nullopt));
            // One immediate transaction for the occurrence, retried while the file is busy;
            // a row whose key is stored already is skipped.
            repository->automationJobQueue().enqueueAutomationJobs(jobs, request.projectID);
            result.plannedEntries.append(entry);
        } catch (const std::exception& failure) {
            Logging::error("AutomationScheduler",
                QStringLiteral("scheduled jobs not created: ") + ProjectRepository::errorText(failure));
            result.failedEntries.append(entry);
        }
    }
    return result;
}

} // namespace zavovoz
