#pragma once
// Which tables and fields of a project have automations that an edit of cells can start: by a
// record being created, by any update of a record, by updates of chosen fields, or by a record
// meeting conditions. Lets an edit stop before any per-row work when nothing listens. A value;
// any thread.

#include "Model/Automation/Automation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

namespace zavovoz {

struct ChangedCellAutomationTriggerIndex {
    QSet<QUuid> recordCreatedTableIDs;
    QSet<QUuid> recordUpdatedAllFieldTableIDs;
    QHash<QUuid, QSet<QUuid>> recordUpdatedFieldIDsByTableID;
    QSet<QUuid> conditionTableIDs;

    // Only enabled automations with a selected trigger of a kind the application runs and a
    // table count.
    static ChangedCellAutomationTriggerIndex fromAutomations(const QList<Automation>& automations);

    // Whether an edit of these fields of the table can start anything.
    bool isRelevant(const QUuid& tableID, const QSet<QUuid>& changedFieldIDs) const;

    friend bool operator==(const ChangedCellAutomationTriggerIndex&, const ChangedCellAutomationTriggerIndex&)
        = default;
};

} // namespace zavovoz
