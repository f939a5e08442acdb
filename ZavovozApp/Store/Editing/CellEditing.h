#pragma once
// The store's editing of single cells: the typed edit of one cell with its field's rules, the
// number-field test of the cell editor, and keeping the grid's loaded rows in step with the
// edits of a project stored in its database. Reached through SpreadsheetStore::editing().
// Owned by its store; main thread only.

#include "Model/Cell.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Undo/SheetCommand.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

// Whether an edit records its own undo step, or is part of a larger operation that records one.
enum class UndoRecording { record, skip };

class CellEditing {
public:
    using CellUpdates = QHash<TableCellKey, std::optional<Cell>>;

    explicit CellEditing(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    // Writes the typed text into the cell of the active table at the 1-based row and column
    // (positions below 1 count as 1). A header-row cell takes any text (the field's name);
    // record cells follow their field's rules, and a refusal leaves everything as it was but
    // the formula bar and the status text, which says why. While the whole workbook of the open
    // project is still loading, the edit waits for it and then runs.
    void setCellValue(const QString& text, qint64 row, qint64 column, UndoRecording undo = UndoRecording::record);
    // True for a record row of the active table whose column is a number field.
    bool isNumberField(qint64 row, qint64 column) const;

    // A project kept in the project database without a cloud project: the grid shows its
    // loaded rows and bulk edits go through the table edit road.
    bool usesTableEditEngine() const;
    // Lays the updates (a cell, or none for a removed one) over the loaded rows of the table,
    // stamped with the time in its updated-at fields, and hands them to its data source.
    void applyCellUpdatesToDataWindow(const CellUpdates& updates, const QUuid& tableID);
    // The updates plus, for every record they touch, the time cell of every updated-at field.
    CellUpdates stampUpdatedAtFields(const CellUpdates& updates, const QUuid& tableID, const QDateTime& now) const;
    // The row with the updates of its record applied over the window's fields.
    static TableDataRow updatedDataRow(
        const TableDataRow& row, const QList<TableDataField>& fields, const CellUpdates& updates);
    // "2025-01-31T09:15:00Z": UTC, whole seconds.
    static QString updatedAtText(const QDateTime& time);

private:
    struct Edit {
        QString text;
        qint64 row = 1;
        qint64 column = 1;
        UndoRecording undo = UndoRecording::record;
    };
    void waitForWorkbook(const Edit& edit);
    void run(const Edit& edit);
    // The status text of a field type's refusal, if the cell refuses typed text.
    static std::optional<QString> refusalText(const SpreadsheetSheet& table, qint64 row, qint64 column);
    void refuse(const QString& statusText);
    bool setSelectCellValue(const Edit& edit);
    bool setLinkedRecordCellText(const Edit& edit);
    // The link and lookup cells the new list changes, the status and the undo step.
    void refreshLinkedCells(
        const Edit& edit, const LinkedRecordReplacement& before, const LinkedRecordReplacement& after);
    // Writes the cell into the working copy (with its before and after snapshots), grows the
    // table, recalculates, marks, stores the copy and sets the formula bar, the dirty flag, the
    // status and the undo step; fires automations when the cell changed.
    void commit(SpreadsheetSheet& working, const CellAddress& address, const std::optional<Cell>& cell,
        SheetCommand::CellSnapshots before, SheetCommand::CellSnapshots after, const SpreadsheetSheet& previous,
        const QString& statusText, UndoRecording undo);
    void applyEditToDataWindow(const QString& text, qint64 row, qint64 column);
    void followUp(const QString& text, const CellAddress& address);
    void resetFormulaBar();
    // The cell's AI and URL-check run indicators go.
    void forgetRunStates(const SpreadsheetSheet& table, const CellAddress& address);

    SpreadsheetStore& m_store;
};

} // namespace zavovoz
