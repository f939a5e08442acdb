#include "Store/Views/StoreColumnDefaults.h"

#include "Store/Context/CloudState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/SaveTarget.h"
#include "Store/Models/CloudSessionModel.h"

#include <QPointer>
#include <QTimer>

namespace zavovoz {

QList<SheetColumnType> StoreColumnDefaults::availableColumnTypes() const
{
    // File fields need the cloud's storage; record times live only in local project files.
    const bool cloud = m_cloud.cloudSession().activeZavovozCloudProject().has_value();
    QList<SheetColumnType> types;
    for (SheetColumnType type : allSheetColumnTypes()) {
        if (!cloud && type == SheetColumnType::file)
            continue;
        if (cloud && (type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt))
            continue;
        types.append(type);
    }
    return types;
}

std::optional<FieldOptions> StoreColumnDefaults::defaultFieldOptions(
    SheetColumnType type, qint64 column, const SpreadsheetSheet& table) const
{
    FieldOptions options;
    switch (type) {
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        options.select = SelectFieldOptions();
        return options;
    case SheetColumnType::linkedRecord:
        return linkedRecordDefaults(table);
    case SheetColumnType::lookup:
        return lookupDefaults(column, table);
    case SheetColumnType::button:
        options.button = ButtonFieldOptions(
            ButtonFieldAction::sendSMS, QStringLiteral("Run"), std::nullopt, QString(), QString(), QString());
        return options;
    case SheetColumnType::file:
        options.file = FileFieldOptions(std::nullopt, std::nullopt);
        return options;
    case SheetColumnType::text:
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::boolean:
    case SheetColumnType::formula:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return std::nullopt;
}

std::optional<FieldOptions> StoreColumnDefaults::linkedRecordDefaults(const SpreadsheetSheet& table) const
{
    // The first other table of the workbook, else the table itself; the table being changed
    // is taken as given, whose field list does not hold the new column yet.
    // Held here: the target points into this workbook's tables.
    const Workbook workbook = m_document.workbook();
    const SpreadsheetSheet* target = &table;
    for (const SpreadsheetSheet& sheet : workbook.sheets()) {
        if (sheet.id() != table.id()) {
            target = &sheet;
            break;
        }
    }
    std::optional<QUuid> displayField;
    if (!target->fieldIDs().isEmpty())
        displayField = target->fieldIDs().first();
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target->id(), std::nullopt, true, displayField);
    return options;
}

std::optional<FieldOptions> StoreColumnDefaults::lookupDefaults(qint64 column, const SpreadsheetSheet& table) const
{
    const auto& types = table.columnTypes();
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        if (it.value() != SheetColumnType::linkedRecord)
            continue;
        const qint64 linkColumn = it.key();
        // The new column's id is not in the list yet, so columns right of it sit one place
        // further left there.
        const qsizetype index = linkColumn > column ? linkColumn - 2 : linkColumn - 1;
        const QList<QUuid>& fieldIDs = table.fieldIDs();
        LookupFieldOptions lookup;
        if (index >= 0 && index < fieldIDs.size())
            lookup.linkedFieldID = fieldIDs.at(index);
        const auto linkOptions = table.fieldOptions().value(linkColumn).linkedRecord;
        if (linkOptions && linkOptions->targetTableID)
            lookup.targetFieldID = firstFieldID(*linkOptions->targetTableID);
        FieldOptions options;
        options.lookup = lookup;
        return options;
    }
    return std::nullopt;
}

std::optional<QUuid> StoreColumnDefaults::firstFieldID(const QUuid& tableID) const
{
    for (const SpreadsheetSheet& sheet : m_document.workbook().sheets()) {
        if (sheet.id() == tableID)
            return sheet.fieldIDs().isEmpty() ? std::nullopt : std::optional<QUuid>(sheet.fieldIDs().first());
    }
    return std::nullopt;
}

void StoreColumnDefaults::refreshRecordTimestampsIfNeeded(SheetColumnType type)
{
    if (type != SheetColumnType::createdAt && type != SheetColumnType::updatedAt)
        return;
    if (!m_document.activeProjectID() || m_cloud.cloudSession().activeZavovozCloudProject())
        return;
    // Record times live in the project file: save first, then read the rows again. The task
    // is bound to the store and ends silently when the store is gone.
    QPointer<QObject> storeObject = m_document.storeObject();
    SaveTarget* save = &m_save;
    RowWindows* rows = &m_rows;
    QTimer::singleShot(0, storeObject.data(), [storeObject, save, rows] {
        if (!storeObject)
            return;
        save->saveProject([storeObject, rows] {
            if (storeObject)
                rows->resetTableDataSources();
        });
    });
}

} // namespace zavovoz
