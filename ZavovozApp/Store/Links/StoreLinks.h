#pragma once
// What a person does with links between tables: the link lists of record cells and their
// relationship changes with the derived-cell refresh and undo, clearing and restoring link
// lists, the field-setup choices, the linked-record picker, record names typed or pasted into
// link cells (matched against every record of the target table), link and lookup field setup,
// and deleting link fields and tables. Reached through SpreadsheetStore::links().
// Owned by its store; main thread only unless a member says otherwise.

#include "Model/LinkedRecordFieldOption.h"
#include "Model/LinkedRecordFieldSetup.h"
#include "Model/LinkedRecordReplacement.h"
#include "Model/LinkedRecordTableOption.h"
#include "Model/LookupFieldSetup.h"
#include "Model/Workbook.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

class StoreLinks {
public:
    explicit StoreLinks(SpreadsheetStore& store);
    StoreLinks(const StoreLinks&) = delete;
    StoreLinks& operator=(const StoreLinks&) = delete;

    // --- link lookups and record-link lists ---

    // --- relationship changes and the derived-cell refresh ---

    // --- clearing and restoring link lists ---

    // --- field-setup records and choice lists ---
    // The tables a link field of the active table may target: every other table, in workbook
    // order, or the active table itself when it is the only one; empty without tables.
    QList<LinkedRecordTableOption> linkedRecordTableOptions() const;
    // One entry per field of table `tableID`, in column order (SpreadsheetSheet::fieldOption);
    // empty when no table has that identifier.
    QList<LinkedRecordFieldOption> fieldOptions(const QUuid& tableID) const;

    // --- the linked-record picker ---

    // --- record names and the target table's record index ---

    // --- link text typed or pasted into link cells ---

    // --- link and lookup field setup ---
    // Neither setup records an undo step. Applying one writes the column, saves the project
    // at once (only the tables it changed, unless columns went or moved) and reads it back.

    // The setup column `column` (1-based) of the active table starts from: its link options or
    // the first target and that table's first field; none without a target or a display field.
    std::optional<LinkedRecordFieldSetup> linkedRecordFieldSetup(qint64 column) const;
    // Makes the column a link field as the setup says, with a reverse field in the target when
    // asked; status "Linked field configured". A link moved to another table loses its links
    // and its old reverse field; a link whose reverse field is turned off or replaced frees
    // that field too, each side keeping the links it showed.
    void applyLinkedRecordFieldSetup(const LinkedRecordFieldSetup& setup);
    // "From field: " and the name ("Linked record" when blank) for a link of the active table
    // to itself, else the active table's name.
    QString defaultReverseFieldName(const QString& fieldName, const QUuid& targetTableID) const;
    // The setup's inverse field when it has one; else a reverse field made in the target table
    // (in the open workbook); none when none is wanted or the target table is missing.
    std::optional<QUuid> ensureReverseField(
        const LinkedRecordFieldSetup& setup, const QUuid& sourceTableID, const QUuid& sourceFieldID);
    // The 1-based column for a new reverse field in the table at `targetTableIndex`: the column
    // after the link for a link to its own table, else the first unused column from 2 on.
    qint64 reverseFieldColumn(const LinkedRecordFieldSetup& setup, qsizetype targetTableIndex) const;

    // The setup a lookup in column `column` starts from: its stored link and target fields, or
    // the first link field and its target's first field; none when there are none.
    std::optional<LookupFieldSetup> lookupFieldSetup(qint64 column) const;
    // Every field of the target table of the active table's link field `linkedFieldID`; empty
    // when that is no link field with a target.
    QList<LinkedRecordFieldOption> lookupTargetFieldOptions(const QUuid& linkedFieldID) const;
    // Makes the column a lookup as the setup says; status "Lookup field configured".
    void applyLookupFieldSetup(const LookupFieldSetup& setup);

    // --- deleting link fields and tables ---

    // --- upkeep after deleting records ---

private:
    // --- link and lookup field setup ---
    // Saves what is pending before a setup changes the project; false when something stays
    // unsaved.
    bool saveBeforeFieldSetup();
    // Saves the open workbook after a setup changed it from `before`, rewrites the link lists
    // the setup changed, and reads the project back when all of it was saved.
    void saveAndReloadAfterFieldSetup(
        const Workbook& before, bool pendingSaved, const QList<LinkedRecordReplacement>& linkLists);

    SpreadsheetStore& m_store;
};

} // namespace zavovoz
