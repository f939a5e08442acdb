#pragma once
// The marks edits leave in the store's dirty set: a cell, a field, a view, or the whole
// project. Nothing is marked while the store has neither a library project nor a cloud project
// (a document that was never saved is written whole anyway). Owned by its store; main thread.

#include "Model/Cell.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/SheetCommand.h"

#include <QHash>
#include <QUuid>
#include <optional>

namespace zavovoz {

class CloudState;
class DirtyState;
class DocumentState;

class StoreDirtyMarks {
public:
    // Why a cell is marked: an edit of it, or the recomputation of its formula (written, but
    // no edit of its record).
    enum class Cause { edit, recomputed };

    StoreDirtyMarks(DocumentState& document, DirtyState& dirty, CloudState& cloud)
        : m_document(document)
        , m_dirty(dirty)
        , m_cloud(cloud)
    {
    }

    // `table` defaults to the active table.
    void markCellDirty(qint64 row, qint64 column, const std::optional<Cell>& cell,
        const std::optional<SpreadsheetSheet>& table = std::nullopt);
    // As markCellDirty for each cell of `table`, with one write of the dirty set.
    void markCellsDirty(
        const QHash<CellAddress, std::optional<Cell>>& cells, const SpreadsheetSheet& table, Cause cause = Cause::edit);
    void markChangedCellsDirty(const SheetCommand::CellSnapshots& oldCells, const SheetCommand::CellSnapshots& newCells,
        const std::optional<SpreadsheetSheet>& table = std::nullopt);
    void markFieldDirty(qint64 column, const std::optional<SpreadsheetSheet>& table = std::nullopt);
    void markViewDirty(const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table = std::nullopt);
    void markFullSaveRequired();

    // Whether cells of the column type are stored as typed (links, lookups, buttons and the
    // record times are derived or set by the records themselves).
    static bool isStoredColumn(SheetColumnType type);

private:
    bool tracksChanges() const;

    DocumentState& m_document;
    DirtyState& m_dirty;
    CloudState& m_cloud;
};

} // namespace zavovoz
