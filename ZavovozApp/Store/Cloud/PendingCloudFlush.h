#pragma once
// Everything one background save of a cloud project the window has left needs: it carries its
// own copy of the workbook and the save bookkeeping, so it can be sent after the store has
// moved on. A value; main thread (the copy of the workbook may be read on any thread).

#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Store/Cloud/ZavovozCloudChangeOp.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct PendingCloudFlush {
    QUuid projectID;
    QString projectName;
    qint64 expectedVersion = 0;
    std::optional<QString> lockToken;
    Workbook workbook;
    ProjectDirtySet dirtySet;
    ZavovozCloudTableShapes lastSavedShapes;
    int patchSavesSinceSnapshot = 0;
    bool snapshotRequested = false;
    // A rename of the project still running when the flush was made: the flush is sent once it
    // has ended, so the service's answer to the flush carries the new name.
    std::optional<QFuture<void>> renameTask;
    // A flush refused for a conflict leaves its workbook as a local project once; a retry
    // that meets the conflict again makes no second copy.
    bool recoveryCopyKept = false;
    // What the saves of the project sent that got no usable answer, from the same version,
    // oldest first: when the service holds exactly one of them, the flush goes on from the
    // version it made.
    QList<Workbook> unansweredWorkbooks;
};

} // namespace zavovoz
