/*
 * Works out what a newly added column starts with, and fills created-at and updated-at columns
 * with the times kept in the project file. The offered types and default options are computed from
 * the open document and the cloud session without changing either. Filling the times is a chain:
 * save, reload of the rows, a read of the file on a pool thread, then a write into the workbook
 * back on the main thread. Project and store are checked again along the chain, since either can
 * change or go between two steps.
 */
#include "Store/Views/StoreColumnDefaults.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Store/Context/CloudState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/SaveTarget.h"
#include "Store/Models/CloudSessionModel.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <exception>

namespace zavovoz {

QList<SheetColumnType> StoreColumnDefaults::availableColumnTypes() const
{
    // File fields need the cloud's storage; record times live only in local project files.
    const bool cloud = m_cloud.cloudSession().activeZavovozCloudProject().has_value();
    // With no cloud project active, even when no project is open at all, the local rules apply.
    // The result keeps the order of allSheetColumnTypes().
    QList<SheetColumnType> types;
    for (SheetColumnType type : allSheetColumnTypes()) {
        if (!cloud && type == SheetColumnType::file)
            continue;
        if (cloud && isTimestamp(type))
            continue;
        types.append(type);
    }
    return types;
}

std::optional<FieldOptions> StoreColumnDefaults::defaultFieldOptions(
    SheetColumnType type, qint64 column, const SpreadsheetSheet& table) const
{
    // Filled in by the select, button and file cases; link and lookup build their own.
    FieldOptions options;
    switch (fieldSetup(type)) {
    case FieldSetup::select:
        options.select = SelectFieldOptions();
        return options;
    case FieldSetup::link:
        return linkedRecordDefaults(table);
    case FieldSetup::lookup:
        return lookupDefaults(column, table);
    case FieldSetup::button:
        options.button = ButtonFieldOptions(
            ButtonFieldAction::sendSMS, QStringLiteral("Run"), std::nullopt, QString(), QString(), QString());
        return options;
    case FieldSetup::none:
        // A file field has no set-up but starts with its storage options.
        if (isFile(type)) {
            options.file = FileFieldOptions(std::nullopt, std::nullopt);
            return options;
        }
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
    // Stays empty when the target has no fields. In a self link the list lacks the new column, so
    // the field shown is one that existed before, even when the new column goes in at the front.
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
        // Columns count from 1, the list from 0. With the new column at 3, a link column at 5 has
        // its id at index 3, and one at 2 has its id at index 1.
        const qint64 linkColumn = it.key();
        // The new column's id is not in the list yet, so columns right of it sit one place
        // further left there.
        const qsizetype index = linkColumn > column ? linkColumn - 2 : linkColumn - 1;
        const QList<QUuid>& fieldIDs = table.fieldIDs();
        LookupFieldOptions lookup;
        if (index >= 0 && index < fieldIDs.size())
            lookup.linkedFieldID = fieldIDs.at(index);
        // value() gives default options for a column that has none stored. Without a target table
        // targetFieldID is left alone, and the lookup is still returned.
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
    // Searches the document's workbook, not the table handed to defaultFieldOptions(). An unknown
    // table and one without fields both give an empty result.
    for (const SpreadsheetSheet& sheet : m_document.workbook().sheets()) {
        if (sheet.id() == tableID)
            return sheet.fieldIDs().isEmpty() ? std::nullopt : std::optional<QUuid>(sheet.fieldIDs().first());
    }
    return std::nullopt;
}

void StoreColumnDefaults::refreshRecordTimestampsIfNeeded(SheetColumnType type)
{
    if (!isTimestamp(type))
        return;
    if (!m_document.activeProjectID() || m_cloud.cloudSession().activeZavovozCloudProject())
        return;
    // Record times live in the project file: save first, then read the rows again. The task
    // is bound to the store and ends silently when the store is gone.
    QPointer<QObject> storeObject = m_document.storeObject();
    SaveTarget* save = &m_save;
    RowWindows* rows = &m_rows;
    // The zero timer runs from the event loop, so whatever the caller still does to the new column
    // in this call comes before the save. Qt drops the timer if the store is destroyed first.
    QTimer::singleShot(0, storeObject.data(), [this, storeObject, save, rows] {
        if (!storeObject)
            return;
        save->saveProject([this, storeObject, rows] {
            if (!storeObject)
                return;
            rows->resetTableDataSources();
            // The tables in memory serve the record views, formulas and exports.
            loadRecordTimes();
        });
    });
}

void StoreColumnDefaults::loadRecordTimes()
{
    const std::optional<QUuid> projectID = m_document.activeProjectID();
    if (!projectID || m_cloud.cloudSession().activeZavovozCloudProject())
        return;
    QList<QUuid> tableIDs;
    for (const SpreadsheetSheet& table : m_document.workbook().sheets()) {
        for (const SheetColumnType type : table.columnTypes()) {
            if (isTimestamp(type)) {
                tableIDs.append(table.id());
                break;
            }
        }
    }
    QString path;
    try {
        path = m_repository.projectLocation(*projectID).dbPath;
    } catch (const std::exception&) {
        return; // the rows read from the file still show the times
    }
    if (tableIDs.isEmpty())
        return;
    if (!m_pool)
        m_pool = new QThreadPool(m_document.storeObject());
    using Times = QHash<QUuid, QPair<QDateTime, QDateTime>>;
    // As a child of the store the watcher goes with it, and its finished handler then no longer
    // runs. The handler is connected before setFuture() so that a read that ends at once is not
    // missed.
    auto* watcher = new QFutureWatcher<Times>(m_document.storeObject());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, project = *projectID] {
        watcher->deleteLater();
        Times times;
        try {
            times = watcher->future().result();
        } catch (const std::exception&) {
            return;
        }
        // Another project may have been opened during the read, and these times must not go into
        // its tables.
        if (m_document.activeProjectID() == project)
            applyRecordTimes(times);
    });
    // Runs on a pool thread, so it takes copies of the path and ids and touches no member. All
    // tables share one map keyed by record id, holding the creation time first and the update time
    // second.
    watcher->setFuture(PoolTask::run(*m_pool, [path, tableIDs] {
        SqliteConnection connection = ProjectRepository::openStoredFile(
            path, ProjectFileCheck::StoredFile::project, ProjectRepository::Opening::existingOnly, 15000);
        Times times;
        for (const QUuid& tableID : tableIDs) {
            for (const StoredRecord& record : ProjectReader::loadRecords(tableID, connection))
                times.insert(record.id, { record.createdAt, record.updatedAt });
        }
        return times;
    }));
}

void StoreColumnDefaults::applyRecordTimes(const QHash<QUuid, QPair<QDateTime, QDateTime>>& times)
{
    // A copy is edited and handed back once at the end, only if some cell differs, so a read that
    // brings nothing new leaves the document alone.
    Workbook workbook = m_document.workbook();
    bool changed = false;
    for (SpreadsheetSheet& table : workbook.mutableSheets()) {
        QList<std::pair<qint64, SheetColumnType>> columns;
        for (qint64 column = 1; column <= table.fieldIDs().size(); ++column) {
            const SheetColumnType type = table.columnType(column);
            if (isTimestamp(type))
                columns.append({ column, type });
        }
        if (columns.isEmpty())
            continue;
        for (qint64 row = table.firstRecordRow(); row < table.firstRecordRow() + table.recordIDs().size(); ++row) {
            const std::optional<QUuid> record = table.recordID(row);
            // A row without a record id, or a record the file did not have when it was read, keeps
            // its cells.
            const auto found = record ? times.constFind(*record) : times.cend();
            if (found == times.cend())
                continue;
            for (const auto& [column, type] : columns) {
                const QDateTime& time = type == SheetColumnType::createdAt ? found->first : found->second;
                // ISO text in UTC lets a string comparison stand for a time comparison: a text
                // ending 09:30:05Z sorts after one ending 09:30:00Z on the same day. An updated-at
                // cell is thus not set back, while a created-at cell takes the file's time
                // whenever it differs.
                const QString text = time.toUTC().toString(Qt::ISODate);
                const CellAddress address(row, column);
                const QString shown = table.rawValue(row, column);
                // An edit made since the save is newer than the file's time and stays.
                if (shown == text || (type == SheetColumnType::updatedAt && shown > text))
                    continue;
                table.mutableCells().insert(address, Cell(text, text));
                changed = true;
            }
        }
    }
    if (changed)
        m_document.setWorkbook(workbook);
}

} // namespace zavovoz
