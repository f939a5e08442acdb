#pragma once
// The operations of the project dirty set that edits and saves use: noting the table an edit
// belongs to, folding an older set into a newer one, the one-line log form, and the empty-cell
// rule of cell marks. Pure functions; any thread.

#include "Model/Cell.h"
#include "Persistence/Repository/ProjectDirtySet.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

class ProjectDirtySetOperations {
public:
    // The first table noted is kept; noting another one asks for a full save of both.
    static void noteTable(ProjectDirtySet& set, const QUuid& tableID);
    // Folds `older` into `set`; where both speak of one cell, `set` (the newer) wins.
    static void merge(ProjectDirtySet& set, const ProjectDirtySet& older);
    // "full=false table=nil changedCells=0 deletedCells=0 fields=0 views=0 records=0"
    static QString logDescription(const ProjectDirtySet& set);
    // The empty set asking for a full save.
    static ProjectDirtySet fullSave();
    // Blank raw and computed texts, no AI result and no attachments; type and style ignored.
    static bool isEmpty(const Cell& cell);
};

} // namespace zavovoz
