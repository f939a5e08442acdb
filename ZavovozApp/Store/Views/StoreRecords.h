#pragma once
// Selects and records of the active table: normalised select options and select cell text,
// the select picker's commits and the select field setup, and the fields of the record form
// with creating and updating records. Reached through SpreadsheetStore::records().
// Rows and columns are the table's own, 1-based. Owned by its store; main thread only.

#include "Model/SelectOption.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Context/TableCell.h"
#include "Store/EditEngine/TableEditCommandKind.h"
#include "Store/Undo/UndoRecording.h"
#include "Store/Views/RecordFormValues.h"
#include "Store/Views/RecordViewField.h"
#include "Store/Views/RecordWriteResult.h"
#include "Store/Views/SelectFieldSetup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

// Whether the fields of a row show its cells or start empty (a record still to be created).
enum class RecordFieldValues { fromRow, blank };

class StoreRecords {
public:
    StoreRecords(StoreContext& store, StoreAreas& areas);
    StoreRecords(const StoreRecords&) = delete;
    StoreRecords& operator=(const StoreRecords&) = delete;

    // --- select options and select cell text ---
    // Reads of the active table, without side effects. The text rules are SelectCellText's.

    // A record row (never the header row) of a single- or multiple-select column.
    bool isSelectCell(const TableCell& cell) const;
    // The column's options normalised (the stored list stays as it is); empty when it has none.
    QList<SelectOption> selectOptions(qint64 column) const;
    // The ids of the stored options the cell's text names; empty for other cells.
    QList<QUuid> selectedOptionIDs(const TableCell& cell) const;
    // The field's trimmed name ("Field N" when blank), multiple choice, normalised options.
    SelectFieldSetup selectFieldSetup(qint64 column) const;

    // --- select field and select cell edits ---
    // Both pass the edit gate first; a refusal leaves its reason in the status text.

    // The picker's commit: its whole option list (normalised) becomes the field's, the cell
    // holds the selected options that list still has (only the first for a single select), and
    // every other cell of the column follows relabelled options and loses the labels of deleted
    // ones; a text that named no option stays. One undo step "Update Select" or "Clear Select"
    // when a cell changed; the changed cells go to the automations as a typed edit's do.
    void updateSelectCell(
        const QList<QUuid>& selectedOptionIDs, const QList<SelectOption>& options, const TableCell& cell);
    // The setup sheet's save: name (the type's title when blank), single or multiple choice and
    // options; the cells follow relabelled options, a single select keeps a cell's first label,
    // and a label whose option was removed stays in its cell as typed. One undo step
    // "Configure Select" gives back the cells, the name, the type and the options; a full save.
    void configureSelectField(const SelectFieldSetup& setup);

    // --- record detail fields ---

    // The fields of the active table's record, in column order (empty when it has none).
    QList<RecordViewField> recordViewFields(const QUuid& recordID) const;
    // The fields of `sheet` with a name or data, in column order, valued from the initial
    // values by field id, then from the row (rows below 1 read as 1) unless `values` is blank.
    static QList<RecordViewField> recordViewFields(qint64 row, RecordFieldValues values,
        const QHash<QUuid, QString>& initialValues, const SpreadsheetSheet& sheet);
    // Writes the form's non-blank editable values into the first record row of the active table
    // (whole, in memory) that holds no data, else a new last record; link fields by record id.
    // The id of the record, or none when the gate refused or no value was given (nothing then
    // changes). No undo step.
    RecordWriteResult createRecord(const RecordFormValues& values, const QString& statusText);
    // Writes only the editable values that differ from the record's cells (links by record id,
    // when the list differs), as one undo step. A record that is gone changes nothing.
    RecordWriteResult updateRecord(const QUuid& recordID, const RecordFormValues& values, const QString& statusText);

private:
    // An active table whose records are all in memory, and the edit gate passed; a refusal is
    // in the status text.
    bool canWrite();

    struct Assignment {
        qint64 column = 1;
        QUuid fieldID;
        QString text;
        SheetColumnType type = SheetColumnType::text;
    };
    struct LinkAssignment {
        QUuid fieldID;
        QList<QUuid> targets;
    };
    enum class WriteMode { create, update };
    // The editable text values of the form (link fields aside) in column order; blank ones are
    // left out when creating, unchanged ones when updating `row`. Refused values go to `refusals`.
    QList<Assignment> collectAssignments(const RecordFormValues& values, WriteMode mode, qint64 row,
        const SpreadsheetSheet& table, QList<RecordWriteResult::Refusal>& refusals) const;
    // The link lists of the form that differ from the record's, for the table's link fields.
    QList<LinkAssignment> collectLinks(
        const RecordFormValues& values, const std::optional<QUuid>& recordID, const SpreadsheetSheet& table) const;
    // The first record row without data, else the row after the last one.
    static qint64 freeRecordRow(const SpreadsheetSheet& table);
    // The texts as one pasted row at the row, with the fields' rules.
    void pasteAssignments(
        const QList<Assignment>& assignments, qint64 row, const QString& statusText, RegisterUndo undo);
    // The record's link lists become the given records of each field's target table (ids of
    // other records are left out), with the link and lookup cells that show them.
    void writeLinks(const QUuid& recordID, const QList<LinkAssignment>& links, UndoRecording undo);
    // The status text, followed by what was refused.
    static QString statusWithRefusals(const QString& statusText, const QList<RecordWriteResult::Refusal>& refusals);

    // The select column's cell texts as `texts` gives them, recalculated, marked and stored,
    // with the formula bar, the loaded rows and the dirty flag; the changed cells' snapshots.
    struct ColumnRewrite {
        SheetCommand::CellSnapshots before;
        SheetCommand::CellSnapshots after;
    };
    ColumnRewrite rewriteColumn(SpreadsheetSheet& table, qint64 column,
        const std::function<QString(qint64 row, const QString& raw)>& texts) const;
    void publishSelectEdit(SpreadsheetSheet& table, const ColumnRewrite& rewrite);

    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
