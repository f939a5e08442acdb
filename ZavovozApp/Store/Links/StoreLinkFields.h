#pragma once
// Link and lookup fields as a whole: the choices their set-ups offer, applying a link or a
// lookup set-up (the column is written, the project saved at once and read back, with no undo
// step), and deleting link fields and tables with the link fields and lookups that follow
// them. Reached as StoreLinks::fields(); owned by the links area; main thread only.

#include "Model/LinkedRecordFieldOption.h"
#include "Model/LinkedRecordFieldSetup.h"
#include "Model/LinkedRecordTableOption.h"
#include "Model/LookupFieldSetup.h"
#include "Model/Workbook.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreLinkFields {
public:
    StoreLinkFields(StoreContext& store, StoreAreas& areas);
    StoreLinkFields(const StoreLinkFields&) = delete;
    StoreLinkFields& operator=(const StoreLinkFields&) = delete;

    // --- field-setup choices ---
    // The tables a link field of the active table may target: every other table, in workbook
    // order, or the active table itself when it is the only one; empty without tables.
    QList<LinkedRecordTableOption> linkedRecordTableOptions() const;
    // One entry per field of table `tableID`, in column order (SpreadsheetSheet::fieldOption);
    // empty when no table has that identifier.
    QList<LinkedRecordFieldOption> fieldOptions(const QUuid& tableID) const;

    // --- link and lookup field set-up ---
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
    // The setup a lookup in column `column` starts from: its stored link and target fields, or
    // the first link field and its target's first field; none when there are none.
    std::optional<LookupFieldSetup> lookupFieldSetup(qint64 column) const;
    // Every field of the target table of the active table's link field `linkedFieldID`; empty
    // when that is no link field with a target.
    QList<LinkedRecordFieldOption> lookupTargetFieldOptions(const QUuid& linkedFieldID) const;
    // Makes the column a lookup as the setup says; status "Lookup field configured".
    void applyLookupFieldSetup(const LookupFieldSetup& setup);

    // --- deleting link fields and tables ---
    // The confirmation text for deleting the link field of `column` (1-based) of the active
    // table: one text for a one-sided field, another for a pair; none for other fields.
    std::optional<QString> linkedFieldDeletionMessage(qint64 column) const;
    // The field and every link field joined to it through inverse fields, in any table.
    QSet<QUuid> linkedFieldGroup(const QUuid& fieldID) const;
    // `fields` and every lookup field that follows one of them (through any number of steps).
    QSet<QUuid> addingDependentLookupFields(const QSet<QUuid>& fields) const;
    // Removes the fields from every table, the highest column of a table first, with their
    // cells, settings and view rules; no undo step, no dirty mark.
    void removeFields(const QSet<QUuid>& fields);
    // Deletes the table at `index` (out of range: nothing) with the link fields of other tables
    // that point at it and what follows them; the last table is replaced by a starter table.
    void deleteTable(qsizetype index);
    // The common end of both deletions: links pruned (cloud projects), a full save marked and
    // queued, the selection kept inside the active table and `statusText` shown.
    void completeLinkStructureChange(const QString& statusText);

private:
    // Saves what is pending before a setup changes the project; false when something stays
    // unsaved.
    bool saveBeforeFieldSetup();
    // Saves the open workbook after a setup changed it from `before`, rewrites the link lists
    // the setup changed, and reads the project back when all of it was saved. False when a
    // save failed: the open workbook then keeps the setup and every unsaved edit.
    bool saveAndReloadAfterFieldSetup(
        const Workbook& before, bool pendingSaved, const QList<LinkedRecordReplacement>& linkLists);

    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
