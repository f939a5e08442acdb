#pragma once
// The copy of the open project that one background save writes: the project, the workbook,
// the revision and title when captured, and what changed. Captured on the main thread; a value
// on implicitly shared data, so the store may edit on while a writer saves it. Any thread.

#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectDirtySet.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

struct ProjectAutosaveSnapshot {
    QUuid projectID;
    Workbook workbook;
    qint64 workbookRevision = 0;
    QString title;
    ProjectDirtySet dirtySet;
};

} // namespace zavovoz
