#pragma once
// The grid's reads of the active table (GridData), each answered by the area that owns it, and
// the reads of the cells a view shows, from the loaded rows first. Reads only. Reached through
// SpreadsheetStore::gridData(). Owned by its store; main thread only.

#include "Model/Cell.h"
#include "Model/FileAttachment.h"
#include "Store/Context/GridData.h"
#include "Store/Context/ViewCell.h"

#include <QList>
#include <QString>

namespace zavovoz {

class StoreAreas;
class StoreContext;
class Workbook;

class StoreGridData : public GridData {
public:
    // `workbook` is the store's own, read in place: what gridTable() answers lives until the
    // store's next workbook change, as for every read of the workbook.
    StoreGridData(const Workbook& workbook, StoreContext& store, StoreAreas& areas)
        : m_workbook(workbook)
        , m_store(store)
        , m_areas(areas)
    {
    }

    qint64 dataRevision() const override;
    qint64 viewConfigRevision() const override;
    qint64 navigationRevision() const override;
    const SpreadsheetSheet& gridTable() const override;
    const VisibleGridCache& shownGrid() override;
    QString gridColumnTitle(qint64 column) const override;
    QString cellDisplayText(ViewRow row, qint64 column) const override;
    QString cellRawText(ViewRow row, qint64 column) const override;
    QList<FileAttachment> cellAttachments(ViewRow row, qint64 column) const override;
    QList<SelectOption> columnSelectOptions(qint64 column) const override;
    bool isLinkedRecordCell(ViewRow row, qint64 column) const override;
    bool rowHasData(ViewRow row) const override;
    std::optional<TableCellKey> cellKey(const CellAddress& address) const override;
    QHash<CellAddress, AICellRunState> aiCellRunStates() const override;
    QHash<CellAddress, CheckURLCellRunState> checkURLCellRunStates() const override;
    CellAddress selectedCell() const override;
    CellRange selectedRange() const override;
    bool canEditGrid() const override;
    bool isFilterEditorPresented() const override;

    // What the loaded rows answer for a grid position: a cell, nothing there, or no answer
    // (header row, no loaded rows, rows of another table), when the table itself is read.
    struct TableDataWindowCellLookup {
        enum class Kind { cell, empty, noWindow };
        Kind kind = Kind::noWindow;
        Cell cell; // for `cell` only
    };
    TableDataWindowCellLookup tableDataWindowCellLookup(const ViewCell& cell) const;
    // Cells a view shows, read from the loaded rows first.
    QString rawValue(const ViewCell& cell) const;
    QString displayValue(const ViewCell& cell) const;
    QList<FileAttachment> attachments(const ViewCell& cell) const;

private:
    const Workbook& m_workbook;
    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
