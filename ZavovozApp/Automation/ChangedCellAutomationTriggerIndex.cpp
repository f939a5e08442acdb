/*
 * Sorts automation triggers by table, so that a cell change is tested against a few sets instead
 * of the whole list. The sets are filled once and isRelevant only reads them, so a changed list of
 * automations needs a new index.
 */
#include "Automation/ChangedCellAutomationTriggerIndex.h"

#include "Model/Automation/AutomationTriggerKind.h"

namespace zavovoz {

ChangedCellAutomationTriggerIndex ChangedCellAutomationTriggerIndex::fromAutomations(
    const QList<Automation>& automations)
{
    ChangedCellAutomationTriggerIndex index;
    for (const Automation& automation : automations) {
        const AutomationTrigger& trigger = automation.trigger;
        if (!automation.isEnabled || !trigger.isSelected || !isAvailable(trigger.kind) || !trigger.tableID)
            continue;
        const QUuid& table = *trigger.tableID;
        switch (trigger.kind) {
        case AutomationTriggerKind::recordMatchesConditions:
            index.conditionTableIDs.insert(table);
            break;
        case AutomationTriggerKind::recordCreated:
            index.recordCreatedTableIDs.insert(table);
            break;
        case AutomationTriggerKind::recordUpdated:
            // An absent or empty watch list stands for all fields. Lists on the same table merge:
            // one automation watching A and another watching B give a set of both.
            if (trigger.watchedFieldIDs && !trigger.watchedFieldIDs->isEmpty()) {
                QSet<QUuid>& fields = index.recordUpdatedFieldIDsByTableID[table];
                for (const QUuid& field : *trigger.watchedFieldIDs)
                    fields.insert(field);
            } else {
                index.recordUpdatedAllFieldTableIDs.insert(table);
            }
            break;
        default:
            break;
        }
    }
    return index;
}

bool ChangedCellAutomationTriggerIndex::isRelevant(const QUuid& tableID, const QSet<QUuid>& changedFieldIDs) const
{
    if (recordCreatedTableIDs.contains(tableID) || recordUpdatedAllFieldTableIDs.contains(tableID)
        || conditionTableIDs.contains(tableID))
        return true;
    // What remains is a table with watched fields only, or with no trigger: if A is watched, a
    // change of A and C counts, one of C alone does not.
    const auto watched = recordUpdatedFieldIDsByTableID.constFind(tableID);
    return watched != recordUpdatedFieldIDsByTableID.cend() && watched->intersects(changedFieldIDs);
}

} // namespace zavovoz
