#pragma once
// Keeps the undo steps that stay valid after fields and tables were removed without a step of
// their own (deleting a link field or a table): a step that names a removed table or field, or
// a cell of a removed column, cannot be undone any more; every other step has its column
// numbers renumbered to where its columns stand now. Pure functions; any thread.

#include "Model/Workbook.h"
#include "Store/Context/SheetCommand.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>

namespace zavovoz {

class UndoStepRemapping {
public:
    UndoStepRemapping() = delete;

    // Where the columns of the tables went between `before` and `after`, when `after` differs
    // from `before` only by removed fields and tables.
    struct Removals {
        QSet<QUuid> tables;
        QSet<QUuid> fields;
        // Per table that lost columns: its removed columns as numbered in `before`, ascending.
        QHash<QUuid, QList<qint64>> columns;
        QUuid activeTableID;
    };
    static Removals removals(const Workbook& before, const Workbook& after);

    // The steps of `steps` (oldest first) that stay valid, renumbered: from the newest back to
    // the first one that touches a removal, which goes together with every older step (they
    // were recorded on top of it). `activeTableID` of the removals is the table the steps
    // belong to.
    static QList<SheetCommand> keptSteps(const QList<SheetCommand>& steps, const Removals& removals);
    // The step renumbered; none when it touches a removal.
    static std::optional<SheetCommand> remapped(const SheetCommand& step, const Removals& removals);
};

} // namespace zavovoz
