/*
 * Compares the rows an edit wrote, before and after it, and turns them into record events.
 * changedCellTriggers sorts the written addresses so that each row forms one run, collects the
 * fields whose raw text differs, and then asks isRowEmpty about both tables: filled now but empty
 * before means created, filled in both means updated. The index decides whether an event is wanted
 * at all, so a row nobody listens to costs only the comparison.
 */
#include "Automation/AutomationPass.h"

#include "Model/Automation/AutomationTrigger.h"
#include "Support/TextServices.h"

#include <QList>
#include <QStringView>
#include <algorithm>

namespace zavovoz {

QList<AutomationRunTrigger> AutomationPass::changedCellTriggers(const SpreadsheetSheet& before,
    const SpreadsheetSheet& after, const QList<CellAddress>& changedAddresses,
    const ChangedCellAutomationTriggerIndex& index)
{
    const QUuid tableID = after.id();
    // A table with a condition listener wants both created and updated events, whichever field
    // changed.
    const bool wantsCreated
        = index.recordCreatedTableIDs.contains(tableID) || index.conditionTableIDs.contains(tableID);
    const bool wantsAnyUpdate
        = index.recordUpdatedAllFieldTableIDs.contains(tableID) || index.conditionTableIDs.contains(tableID);
    const QSet<QUuid> watched = index.recordUpdatedFieldIDsByTableID.value(tableID);

    // Rows ascending, each row's addresses by column, equal addresses in their given order: one
    // stable sort in place of a map of lists.
    QList<CellAddress> ordered = changedAddresses;
    std::stable_sort(ordered.begin(), ordered.end(), [](const CellAddress& a, const CellAddress& b) {
        return a.row < b.row || (a.row == b.row && a.column < b.column);
    });
    // Static because the lambda returns a reference, which must outlive the call; a cell missing
    // from both tables thus compares as equal.
    static const CellText none;
    const auto rawText = [](const SpreadsheetSheet& table, const CellAddress& address) -> const CellText& {
        const Cell* cell = table.cells().cell(address);
        return cell ? cell->rawValue : none;
    };

    const QList<QUuid>& recordIDs = after.recordIDs();
    const QList<QUuid>& fieldIDs = after.fieldIDs();
    QList<AutomationRunTrigger> events;
    for (qsizetype first = 0, end = 0; first < ordered.size(); first = end) {
        const qint64 row = ordered.at(first).row;
        end = first;
        while (end < ordered.size() && ordered.at(end).row == row)
            ++end;
        // Rows count from 1 and records from 0: with a header row, row 2 gives 2 - 1 - 1 = 0, the
        // first record, and row 1 gives -1 and is skipped.
        const qint64 position = row - 1 - (after.usesHeaderRow() ? 1 : 0);
        if (position < 0 || position >= recordIDs.size())
            continue;
        QList<QUuid> changedFields;
        bool anyChanged = false;
        for (qsizetype at = first; at < end; ++at) {
            const CellAddress& address = ordered.at(at);
            if (rawText(before, address) == rawText(after, address))
                continue;
            // Set even for a column outside the field list: such a change can still reach an
            // any-update listener, but names no field that a watched-field listener could match.
            anyChanged = true;
            if (address.column >= 1 && address.column <= fieldIDs.size()) {
                const QUuid& field = fieldIDs.at(address.column - 1);
                if (!changedFields.contains(field))
                    changedFields.append(field);
            }
        }
        // A row that the edit left blank gives no event.
        if (!anyChanged || isRowEmpty(row, after))
            continue;
        const QUuid& recordID = recordIDs.at(position);
        if (isRowEmpty(row, before)) {
            if (wantsCreated)
                events.append(AutomationRunTrigger::make(
                    AutomationRunEventKind::recordCreated, tableID, std::nullopt, std::nullopt, {}, recordID, 0));
            continue;
        }
        const bool watchedChanged = std::any_of(changedFields.cbegin(), changedFields.cend(),
            [&watched](const QUuid& field) { return watched.contains(field); });
        if (wantsAnyUpdate || watchedChanged)
            events.append(AutomationRunTrigger::make(AutomationRunEventKind::recordUpdated, tableID, std::nullopt,
                std::nullopt, changedFields, recordID, 0));
    }
    return events;
}

bool AutomationPass::isRowEmpty(qint64 row, const SpreadsheetSheet& sheet)
{
    if (row < (sheet.usesHeaderRow() ? 2 : 1))
        return true;
    // Looks at column 1 at least, even when the hint is 0.
    const qint64 columns = std::max<qint64>(sheet.columnCountHint(), 1);
    for (qint64 column = 1; column <= columns; ++column) {
        const Cell* cell = sheet.cells().cell(CellAddress::unclamped(row, column));
        if (cell && !cell->rawValue.isBlank())
            return false;
    }
    return true;
}

} // namespace zavovoz
