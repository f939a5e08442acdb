#pragma once
// The due occurrences of schedules turned into durable job rows: one scheduled job per record
// of the trigger table that meets the automation's conditions, all of an occurrence in one
// immediate transaction (busy rule included), each keyed by automation, schedule, record and
// occurrence so that planning an occurrence again never adds a row. Runs on any thread, on a
// repository of its own; never touches a store. Values and one function.

#include "Model/Automation/AutomationConditionRule.h"
#include "Model/Workbook.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct DueScheduledAutomationEntry {
    QUuid automationID;
    QUuid scheduleID;
    QUuid tableID;
    QDateTime scheduledFor; // the occurrence: the schedule's next run when found due
    bool shouldCreateJobs = true; // false when the missed-run policy skips it
    QList<AutomationConditionRule> conditions;
    QDateTime nextRunAt; // the schedule's following run, after the tick

    friend bool operator==(const DueScheduledAutomationEntry&, const DueScheduledAutomationEntry&) = default;
};

struct ScheduledAutomationScanRequest {
    QList<DueScheduledAutomationEntry> entries;
    Workbook workbook;
    QUuid projectID;
    QString storeURL; // the library file of the store's repository
    QDateTime now;
};

struct ScheduledAutomationPlanningResult {
    QList<DueScheduledAutomationEntry> plannedEntries;
    QList<DueScheduledAutomationEntry> failedEntries;
};

// Never throws: an entry whose records cannot be read or whose rows cannot be written fails.
ScheduledAutomationPlanningResult planScheduledAutomationJobs(const ScheduledAutomationScanRequest& request);

} // namespace zavovoz
