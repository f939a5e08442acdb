#pragma once
// The records a text typed into a link cell names: each comma-separated name (only the first
// when the field takes one link) matched by folded display text in the target table, a new
// record made for a name without a match. Pure functions over a workbook value; main thread
// (the dirty marks of the records made are the store's).

#include "Model/LinkedRecordFieldOptions.h"
#include "Model/Workbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace zavovoz {

class StoreDirtyMarks;

class LinkedRecordTargets {
public:
    LinkedRecordTargets() = delete;

    // The target records of the names, each once, in typed order; records made for new names
    // are appended to the target table (at `targetIndex` of workbook, changed in place) below
    // its last row with data, their name cells marked for saving.
    static QList<QUuid> findOrCreate(Workbook& workbook, qsizetype targetIndex, const LinkedRecordFieldOptions& options,
        const QString& text, StoreDirtyMarks& marks);
};

} // namespace zavovoz
