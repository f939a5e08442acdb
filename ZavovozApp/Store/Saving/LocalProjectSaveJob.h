#pragma once
// The jobs of the local save queue: a save of the open project, which captures its data only
// when it starts, or a bulk table edit, which the table edit engine runs and the drain awaits.
// Values; main thread.

#include "Store/Saving/LocalProjectSaveReason.h"

#include <QFuture>
#include <QUuid>
#include <functional>

namespace zavovoz {

struct LocalProjectSaveRequest {
    LocalProjectSaveReason reason = LocalProjectSaveReason::autosave;
    bool updatesLibraryMetadata = false; // the writer also refreshes the library row
    bool showsUserFailure = false; // a failure is shown as an alert

    friend bool operator==(const LocalProjectSaveRequest&, const LocalProjectSaveRequest&) = default;
};

struct LocalProjectSaveJob {
    enum class Kind { save, tableEdit };
    Kind kind = Kind::save;
    LocalProjectSaveRequest request; // save jobs
    QUuid tableEditOperationID; // tableEdit jobs
    std::function<QFuture<void>()> runTableEdit; // tableEdit jobs: starts the edit on the engine

    bool isSave() const { return kind == Kind::save; }
};

} // namespace zavovoz
