// Lookup field setup: the link and target field a lookup column starts from, the target
// table's fields on offer, and applying a setup.
#include "Store/Links/StoreLinkFields.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Stands in for a blank name both when a setup is proposed and when one is applied.
QString lookupName() { return QStringLiteral("Lookup"); }

} // namespace

// Looks the link up in the active table but lists the fields of the table it points to. The list
// is empty without tables, for an id that gives no link there, or for a link without a target
// table.
QList<LinkedRecordFieldOption> StoreLinkFields::lookupTargetFieldOptions(const QUuid& linkedFieldID) const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    const auto link = m_store.workbook().activeSheet().linkedRecordOptions(linkedFieldID);
    if (!link || !link->second.targetTableID)
        return {};
    return fieldOptions(*link->second.targetTableID);
}

// Stored choices win, and each missing one falls back to the first on offer: the first link field,
// then the first field of its target table. Without a link or a target field there is nothing to
// propose, hence nullopt.
std::optional<LookupFieldSetup> StoreLinkFields::lookupFieldSetup(qint64 column) const
{
    if (m_store.workbook().sheets().isEmpty())
        return std::nullopt;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const QList<LinkedRecordFieldOption> links = active.linkedFieldOptions();
    // A column without an options entry yields default options here.
    const std::optional<LookupFieldOptions> lookup = active.fieldOptions().value(column).lookup;
    std::optional<QUuid> linkedField = lookup ? lookup->linkedFieldID : std::nullopt;
    if (!linkedField && !links.isEmpty())
        linkedField = links.first().id;
    if (!linkedField)
        return std::nullopt;
    const auto link = active.linkedRecordOptions(*linkedField);
    if (!link || !link->second.targetTableID)
        return std::nullopt;
    std::optional<QUuid> targetField = lookup ? lookup->targetFieldID : std::nullopt;
    if (!targetField) {
        // This fieldOptions is the member that lists a table's fields by table id, not the sheet's
        // map of options by column.
        const QList<LinkedRecordFieldOption> fields = fieldOptions(*link->second.targetTableID);
        if (!fields.isEmpty())
            targetField = fields.first().id;
    }
    if (!targetField)
        return std::nullopt;
    const QString name = TextServices::trimmed(active.fieldName(std::max<qint64>(1, column)));
    return LookupFieldSetup { column, name.isEmpty() ? lookupName() : name, *linkedField, *targetField };
}

void StoreLinkFields::applyLookupFieldSetup(const LookupFieldSetup& setup)
{
    if (!m_store.admitChange([this, setup] { applyLookupFieldSetup(setup); }) || !m_store.ensureCanEdit()
        || m_store.workbook().sheets().isEmpty())
        return;
    // Pending edits are saved before the snapshot below is taken, so the later comparison covers
    // the setup alone. If that save did not go through, false makes the later step save everything
    // instead of single tables.
    const bool pendingSaved = saveBeforeFieldSetup();
    const Workbook before = m_store.workbook();
    QString name = TextServices::trimmed(setup.fieldName);
    if (name.isEmpty())
        name = lookupName();
    SpreadsheetSheet table = before.activeSheet();
    table.setFieldName(std::max<qint64>(1, setup.column), name);
    table.mutableColumnTypes().insert(setup.column, SheetColumnType::lookup);
    // Starts from empty options and replaces the column's whole entry, so settings of an earlier
    // column type do not linger beside the lookup.
    FieldOptions options;
    options.lookup = LookupFieldOptions(setup.linkedFieldID, setup.targetFieldID);
    table.mutableFieldOptions().insert(setup.column, options);
    Workbook workbook = before;
    workbook.setActiveSheet(table);
    // Must come before the save, which compares `before` with the workbook the store holds. Name,
    // type and options arrive together in this one write.
    m_store.setWorkbook(workbook);
    // A failed save says so (its alert stays): the setup is open in the window but not stored.
    if (saveAndReloadAfterFieldSetup(before, pendingSaved, {}))
        m_store.setStatusText(QStringLiteral("Lookup field configured"));
    else
        m_store.reportStatus(LocalSaveQueue::saveFailedStatus, StatusReport::saveFailed);
}

} // namespace zavovoz
