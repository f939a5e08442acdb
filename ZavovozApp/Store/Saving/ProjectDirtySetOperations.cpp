#include "Store/Saving/ProjectDirtySetOperations.h"

#include "Support/TextServices.h"
#include "Support/UuidText.h"

namespace zavovoz {

void ProjectDirtySetOperations::noteTable(ProjectDirtySet& set, const QUuid& tableID)
{
    if (!set.tableID) {
        set.tableID = tableID;
    } else if (*set.tableID != tableID) {
        set.requiresFullSave = true;
        set.containsCrossTableChanges = true;
    }
}

void ProjectDirtySetOperations::merge(ProjectDirtySet& set, const ProjectDirtySet& older)
{
    set.requiresFullSave = set.requiresFullSave || older.requiresFullSave;
    set.containsCrossTableChanges = set.containsCrossTableChanges || older.containsCrossTableChanges;
    if (older.tableID)
        noteTable(set, *older.tableID);
    // A cell edited on either side keeps its record's stamp.
    const auto edited = [](const ProjectDirtySet& side) {
        return QSet<CellAddress>(side.changedCells).unite(side.deletedCells).subtract(side.recomputedCells);
    };
    const QSet<CellAddress> newerEdits = edited(set);
    const QSet<CellAddress> olderEdits = edited(older);
    set.recomputedCells.subtract(olderEdits);
    set.recomputedCells.unite(QSet<CellAddress>(older.recomputedCells).subtract(newerEdits));
    set.changedCells.unite(QSet<CellAddress>(older.changedCells).subtract(set.deletedCells));
    set.deletedCells.unite(QSet<CellAddress>(older.deletedCells).subtract(set.changedCells));
    set.changedViews.unite(older.changedViews);
    set.changedFields.unite(older.changedFields);
    set.changedRecords.unite(older.changedRecords);
}

QString ProjectDirtySetOperations::logDescription(const ProjectDirtySet& set)
{
    return QStringLiteral("full=") + (set.requiresFullSave ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(" table=") + (set.tableID ? UuidText::format(*set.tableID) : QStringLiteral("nil"))
        + QStringLiteral(" changedCells=") + QString::number(set.changedCells.size()) + QStringLiteral(" deletedCells=")
        + QString::number(set.deletedCells.size()) + QStringLiteral(" fields=")
        + QString::number(set.changedFields.size()) + QStringLiteral(" views=")
        + QString::number(set.changedViews.size()) + QStringLiteral(" records=")
        + QString::number(set.changedRecords.size());
}

ProjectDirtySet ProjectDirtySetOperations::fullSave()
{
    ProjectDirtySet set;
    set.requiresFullSave = true;
    return set;
}

bool ProjectDirtySetOperations::isEmpty(const Cell& cell)
{
    return cell.isBlank() && (!cell.attachments() || cell.attachments()->isEmpty());
}

} // namespace zavovoz
