// Link field setup: the tables and fields a set-up offers, the setup a column starts from, the
// reverse field made in the target table, and applying a setup, which keeps the two sides of a
// link paired or frees both.
#include "Store/Links/StoreLinkFields.h"

#include "Links/FieldColumnBookkeeping.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/Logging.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

QString linkedRecordName() { return QStringLiteral("Linked record"); }

QString defaultReverseName(const Workbook& workbook, const QString& fieldName, const QUuid& targetTableID)
{
    const SpreadsheetSheet& active = workbook.activeSheet();
    if (targetTableID != active.id())
        return active.name();
    const QString name = TextServices::trimmed(fieldName);
    return QStringLiteral("From field: ") + (name.isEmpty() ? linkedRecordName() : name);
}

qint64 reverseColumn(const Workbook& workbook, const LinkedRecordFieldSetup& setup, qsizetype targetIndex)
{
    const SpreadsheetSheet& target = workbook.sheets().at(targetIndex);
    // A table linked to itself gets the reverse field directly right of the link, used or not;
    // makeReverseField makes room there. Another table gives its first unused column from 2 on, or
    // one past its end. With a hint of 4, an unused column 3 gives 3, and no unused column gives
    // 5.
    if (target.id() == workbook.activeSheet().id())
        return setup.column + 1;
    const qint64 hint = target.columnCountHint();
    for (qint64 column = 2; column <= std::max<qint64>(hint, 2); ++column) {
        if (target.isColumnUnused(column))
            return column;
    }
    return hint + 1;
}

void writeLinkField(SpreadsheetSheet& table, qint64 column, const QString& name, const LinkedRecordFieldOptions& link)
{
    table.setFieldName(column, name);
    table.mutableColumnTypes().insert(column, SheetColumnType::linkedRecord);
    // Starts from fresh options, so whatever the column held before, such as options of another
    // field type, is replaced and not merged.
    FieldOptions options;
    options.linkedRecord = link;
    table.mutableFieldOptions().insert(column, options);
}

std::optional<QUuid> makeReverseField(
    Workbook& workbook, const LinkedRecordFieldSetup& setup, const QUuid& sourceTableID, const QUuid& sourceFieldID)
{
    if (!setup.createsReverseField || workbook.sheets().isEmpty())
        return std::nullopt;
    const std::optional<qsizetype> targetIndex = workbook.indexOfSheet(setup.targetTableID);
    if (!targetIndex)
        return std::nullopt;
    // A partner still named in the setup is used as it is, without writing to the target.
    // detachPartner clears this identifier when the link changes tables, which is what lets a new
    // field be made there.
    if (setup.inverseFieldID)
        return setup.inverseFieldID;
    const qint64 column = reverseColumn(workbook, setup, *targetIndex);
    // All changes go into this copy, and the workbook gets it back only near the end. Until then
    // the workbook still shows the target as it was.
    SpreadsheetSheet target = workbook.sheets().at(*targetIndex);
    std::optional<QUuid> remembered = target.fieldID(column);
    if (!remembered) {
        remembered = QUuid::createUuid();
        QList<QUuid> ids = target.fieldIDs();
        ids.append(*remembered);
        target.setFieldIDs(ids);
    }
    // A link of a table to itself keeps its reverse field next to it, moving what is there.
    const bool selfLink = target.id() == workbook.activeSheet().id();
    if (selfLink && column == setup.column + 1 && !target.isColumnUnused(column))
        FieldColumnBookkeeping::insertColumn(target, column);
    // The hint is only ever raised here: a field placed in column 5 of a table with a hint of 4
    // makes it 5, while filling a gap leaves it alone.
    if (target.columnCountHint() < column)
        target.setColumnCountHint(column);
    QString name = TextServices::trimmed(setup.reverseFieldName);
    if (name.isEmpty())
        name = defaultReverseName(workbook, setup.fieldName, setup.targetTableID);
    const std::optional<qsizetype> sourceIndex = workbook.indexOfSheet(sourceTableID);
    const SpreadsheetSheet& source = selfLink || !sourceIndex ? target : workbook.sheets().at(*sourceIndex);
    // The reverse link shows the first field of the source table, or has no display field when
    // that table has none. For a self link the source is the edited copy, so the columns are read
    // as they stand after an insertion.
    const std::optional<QUuid> shown
        = source.fieldIDs().isEmpty() ? std::nullopt : std::optional<QUuid>(source.fieldIDs().first());
    writeLinkField(target, column, name, LinkedRecordFieldOptions(sourceTableID, sourceFieldID, true, shown));
    target.ensureStableIdentifiers();
    // The identifier is read again from the column because the insertion or
    // ensureStableIdentifiers may have changed which one stands there. `remembered` could by then
    // name the field that was moved aside, so it serves only when the column yields none.
    const std::optional<QUuid> result = target.fieldID(column);
    workbook.mutableSheets()[*targetIndex] = target;
    return result ? result : remembered;
}

// What became of the field a link was paired with before the setup.
struct PartnerChange {
    bool linksDropped = false; // the link moved to another table: its lists go
    std::optional<QUuid> freedPartnerID; // the old partner stays, no longer paired
    std::optional<QUuid> removedPartnerID; // the old partner went with the old table's link
};

// The old partner of link field `fieldID` when it still points back at that field, with its
// table's index and column.
std::optional<std::pair<qsizetype, qint64>> pairedPartner(
    const Workbook& workbook, const LinkedRecordFieldOptions& link, const QUuid& fieldID)
{
    if (!link.targetTableID || !link.inverseFieldID)
        return std::nullopt;
    const std::optional<qsizetype> index = workbook.indexOfSheet(*link.targetTableID);
    if (!index)
        return std::nullopt;
    const auto partner = workbook.sheets().at(*index).linkedRecordOptions(*link.inverseFieldID);
    // Pointing at a field is not enough; that field must point back. If A names B as its inverse
    // but B is paired with C, B is no partner of A, and detaching A must leave the pair of B and C
    // alone.
    if (!partner || partner->second.inverseFieldID != fieldID)
        return std::nullopt;
    return std::pair(*index, partner->first);
}

// A link moved to another table takes its reverse field out of the old one; a link whose
// reverse field is turned off or replaced frees the old one, so that no side mirrors into a
// field that no longer mirrors back.
PartnerChange detachPartner(Workbook& workbook, LinkedRecordFieldSetup& setup, const QUuid& fieldID)
{
    const SpreadsheetSheet& source = workbook.activeSheet();
    const qint64 column = source.fieldIDs().indexOf(fieldID) + 1;
    // Held by value, because the steps below change the workbook that `source` refers to, and the
    // old inverse is still needed after that. A column that is not yet a link has nothing to
    // detach and returns an empty change.
    const std::optional<LinkedRecordFieldOptions> current = source.fieldOptions().value(column).linkedRecord;
    PartnerChange change;
    if (!current)
        return change;
    const bool retargeted = current->targetTableID && *current->targetTableID != setup.targetTableID;
    change.linksDropped = retargeted;
    // The setup may still carry the partner from the old table. For a link moved from Orders to
    // Invoices, keeping it would make makeReverseField return a field of Orders in place of
    // creating one in Invoices.
    if (retargeted)
        setup.inverseFieldID.reset();
    // The pair stays only with the same target, the reverse field wanted and the same partner
    // named. Turning the reverse field off makes this false without a move, which leads to the
    // freeing branch below.
    const bool kept = !retargeted && setup.createsReverseField && setup.inverseFieldID
        && setup.inverseFieldID == current->inverseFieldID;
    const std::optional<std::pair<qsizetype, qint64>> partner = pairedPartner(workbook, *current, fieldID);
    if (kept || !partner)
        return change;
    if (retargeted) {
        // Removing a column can shift others, and when the old link pointed at its own table that
        // includes the link being set up. The caller therefore looks up its column again by
        // identifier.
        FieldColumnBookkeeping::removeColumn(workbook, partner->first, partner->second);
        change.removedPartnerID = current->inverseFieldID;
        return change;
    }
    SpreadsheetSheet table = workbook.sheets().at(partner->first);
    FieldOptions options = table.fieldOptions().value(partner->second);
    // Relies on pairedPartner having found link options in this column. Only the inverse is
    // cleared, so the freed field remains a link to the same table.
    options.linkedRecord->inverseFieldID.reset();
    table.mutableFieldOptions().insert(partner->second, options);
    workbook.mutableSheets()[partner->first] = table;
    change.freedPartnerID = current->inverseFieldID;
    return change;
}

// The link lists to write once the fields are saved: none for a link moved to another table,
// and for two freed sides every list each showed, written again without a mirror.
QList<LinkedRecordReplacement> rewrittenLinkLists(
    const LinkedRecordTargetGraph& graph, const QUuid& fieldID, const PartnerChange& change)
{
    // linksDropped and freedPartnerID are never both set, since a moved link returns before the
    // freeing step. Take record R1 linking A and B through the field: a moved link gives R1 an
    // empty list, while a freed pair gives R1 its list of A and B again, and A and B their lists
    // in the old partner.
    QList<LinkedRecordReplacement> lists;
    for (auto it = graph.targetIDsByEndpoint.cbegin(); it != graph.targetIDsByEndpoint.cend(); ++it) {
        const QUuid& field = it.key().fieldID;
        if (change.linksDropped && field == fieldID)
            lists.append({ it.key().recordID, field, {} });
        else if (change.freedPartnerID && (field == fieldID || field == *change.freedPartnerID))
            lists.append({ it.key().recordID, field, it.value() });
    }
    return lists;
}

} // namespace

StoreLinkFields::StoreLinkFields(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

QList<LinkedRecordTableOption> StoreLinkFields::linkedRecordTableOptions() const
{
    const QList<SpreadsheetSheet>& tables = m_store.workbook().sheets();
    if (tables.isEmpty())
        return {};
    const QUuid activeID = m_store.workbook().activeSheet().id();
    QList<LinkedRecordTableOption> options;
    for (const SpreadsheetSheet& table : tables) {
        if (table.id() != activeID)
            options.append({ table.id(), table.name() });
    }
    // A project of one table links the table to itself.
    if (options.isEmpty()) {
        for (const SpreadsheetSheet& table : tables)
            options.append({ table.id(), table.name() });
    }
    return options;
}

QList<LinkedRecordFieldOption> StoreLinkFields::fieldOptions(const QUuid& tableID) const
{
    const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(tableID);
    if (!index)
        return {};
    const SpreadsheetSheet table = m_store.workbook().sheets().at(*index);
    QList<LinkedRecordFieldOption> options;
    options.reserve(table.fieldIDs().size());
    // Positions count from 0 and columns from 1, hence the added one.
    for (qsizetype position = 0; position < table.fieldIDs().size(); ++position)
        options.append(table.fieldOption(position + 1));
    return options;
}

std::optional<LinkedRecordFieldSetup> StoreLinkFields::linkedRecordFieldSetup(qint64 column) const
{
    if (m_store.workbook().sheets().isEmpty())
        return std::nullopt;
    const QList<LinkedRecordTableOption> tables = linkedRecordTableOptions();
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const std::optional<LinkedRecordFieldOptions> link = active.fieldOptions().value(column).linkedRecord;
    std::optional<QUuid> target = link ? link->targetTableID : std::nullopt;
    // A new link, or one stored without a target, starts from the first table offered. A stored
    // target is kept even if its table is gone; fieldOptions then returns nothing, and the setup
    // is none unless the link also stores a display field.
    if (!target && !tables.isEmpty())
        target = tables.first().id;
    if (!target)
        return std::nullopt;
    std::optional<QUuid> display = link ? link->displayFieldID : std::nullopt;
    if (!display) {
        const QList<LinkedRecordFieldOption> fields = fieldOptions(*target);
        if (!fields.isEmpty())
            display = fields.first().id;
    }
    if (!display)
        return std::nullopt;
    const QString header = TextServices::trimmed(active.fieldName(std::max<qint64>(1, column)));
    LinkedRecordFieldSetup setup;
    setup.column = column;
    setup.fieldName = header.isEmpty() ? QStringLiteral("Field ") + QString::number(column) : header;
    setup.targetTableID = *target;
    setup.displayFieldID = *display;
    setup.allowsMultiple = link ? link->allowsMultiple : true;
    setup.inverseFieldID = link ? link->inverseFieldID : std::nullopt;
    setup.createsReverseField = true;
    // Takes the trimmed header and not setup.fieldName. For a blank column 3 linking its own
    // table, the field is offered as "Field 3" but the reverse field as "From field: Linked
    // record".
    setup.reverseFieldName = defaultReverseFieldName(header, *target);
    return setup;
}

QString StoreLinkFields::defaultReverseFieldName(const QString& fieldName, const QUuid& targetTableID) const
{
    return defaultReverseName(m_store.workbook(), fieldName, targetTableID);
}

void StoreLinkFields::applyLinkedRecordFieldSetup(const LinkedRecordFieldSetup& setup)
{
    // The callback holds its own copy of the setup, so it does not depend on the caller's object
    // if it runs later, but it does need this object alive. It starts again from the top, so every
    // check is made anew.
    if (!m_store.admitChange([this, setup] { applyLinkedRecordFieldSetup(setup); }) || !m_store.ensureCanEdit()
        || m_store.workbook().sheets().isEmpty())
        return;
    // From here the link is followed by identifier, because its column number can change while the
    // old partner is removed. A column without a field is left alone.
    const std::optional<QUuid> fieldID = m_store.workbook().activeSheet().fieldID(setup.column);
    if (!fieldID)
        return;
    // Pending edits are saved first and `before` is taken afterwards, so that comparing with it
    // shows what the setup did. All edits below go to a separate copy, which the store does not
    // see until setWorkbook.
    const bool pendingSaved = saveBeforeFieldSetup();
    const Workbook before = m_store.workbook();
    Workbook workbook = before;
    const QUuid sourceTableID = workbook.activeSheet().id();
    LinkedRecordFieldSetup effective = setup;
    // Must come before makeReverseField, as it may clear the inverse in `effective`. If the link
    // sits in column 4 and its removed partner was in column 2 of the same table, the link ends up
    // in column 3.
    const PartnerChange change = detachPartner(workbook, effective, *fieldID);
    // A partner removed from this very table may have moved the link's column.
    effective.column = workbook.activeSheet().fieldIDs().indexOf(*fieldID) + 1;
    const std::optional<QUuid> inverse = makeReverseField(workbook, effective, sourceTableID, *fieldID);

    // Copied only now, because for a self link makeReverseField has just rewritten the active
    // sheet. An earlier copy would lose the reverse field when setActiveSheet puts it back.
    SpreadsheetSheet source = workbook.activeSheet();
    QString name = TextServices::trimmed(setup.fieldName);
    if (name.isEmpty())
        name = linkedRecordName();
    writeLinkField(source, effective.column, name,
        LinkedRecordFieldOptions(setup.targetTableID, inverse, setup.allowsMultiple, setup.displayFieldID));
    source.ensureStableIdentifiers();
    workbook.setActiveSheet(source);
    // Goes over all tables, since the old partner's table and the target may have changed as well
    // as the active one. The selection is checked later against the trimmed column count.
    for (SpreadsheetSheet& table : workbook.mutableSheets())
        table.trimTrailingEmptyColumns();

    QList<LinkedRecordReplacement> linkLists;
    const bool cloud = m_store.cloudSession().activeZavovozCloudProject().has_value();
    if (cloud && change.linksDropped) {
        // A cloud project keeps both sides' lists in the workbook.
        workbook.mutableRecordLinks().removeIf([&](const WorkbookRecordLink& link) {
            // An empty removedPartnerID equals no identifier, so without a removed partner only
            // the links of the field itself go.
            return link.sourceFieldID == *fieldID || link.sourceFieldID == change.removedPartnerID;
        });
    } else if (!cloud && m_store.activeProjectID() && (change.linksDropped || change.freedPartnerID)) {
        try {
            // The lists are read before the changed workbook is saved, so they come from the
            // stored pairing. If reading throws, the failure is logged, linkLists stays empty and
            // the setup goes on.
            linkLists = rewrittenLinkLists(
                m_store.projectRepository().loadRecordLinks(*m_store.activeProjectID()), *fieldID, change);
        } catch (const std::exception& failure) {
            Logging::error(
                "StoreLinks", QStringLiteral("link lists not read: ") + ProjectRepository::errorText(failure));
        }
    }
    m_store.setWorkbook(workbook);

    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const CellAddress selected = m_store.selectedCell().address();
    // Trimming or a removed partner can leave the selection past the last column. With 5 columns
    // left, a selection in column 6 moves to column 5 of the same row, and the range shrinks to
    // that cell. The lower bound of 1 keeps the address valid when the hint is 0.
    if (selected.column > active.columnCountHint()) {
        const CellAddress cell(std::max<qint64>(1, selected.row), std::max<qint64>(1, active.columnCountHint()));
        m_store.setSelectedCell(ViewCell(cell));
        m_store.setSelectedRange(CellRange(cell, cell));
    }
    // Dropped after setWorkbook, so that a grid built again from here on takes the new columns.
    m_areas.visibleGrid().dropVisibleGridCache();
    // A failed save says so (its alert stays): the setup is open in the window but not stored.
    if (saveAndReloadAfterFieldSetup(before, pendingSaved, linkLists))
        m_store.setStatusText(QStringLiteral("Linked field configured"));
    else
        m_store.reportStatus(LocalSaveQueue::saveFailedStatus, StatusReport::saveFailed);
}

} // namespace zavovoz
