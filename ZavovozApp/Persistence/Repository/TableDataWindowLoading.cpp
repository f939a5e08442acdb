// Table data windows: one page of a table's records, filtered and sorted in SQLite, with
// display-ready cells. Only the page's records and cells are read.

#include "Persistence/Repository/TableWindowReader.h"

#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectRepository.h"

#include "Model/FileCellValue.h"
#include "Model/ModelDecodingError.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Comparison/StoredTimeText.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredCell.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Window/RecordWindowQuery.h"
#include "Persistence/Window/WindowTextResolver.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace zavovoz {

namespace {

constexpr qsizetype cellReadChunk = 900;

std::optional<QList<FileAttachment>> fileAttachments(const std::optional<QString>& typedValueJSON);

QJsonValue parseJSONText(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ModelDecodingError(QStringLiteral("not JSON: ") + error.errorString());
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

Cell derivedTextCell(const QString& text) { return Cell(text, text); }

Cell displayCell(const StoredCell& stored, const StoredField& field, const QHash<QUuid, QString>& selectLabels)
{
    const bool isSelect = field.type == SheetColumnType::singleSelect || field.type == SheetColumnType::multiSelect;
    Cell cell;
    cell.rawValue = isSelect ? CellText(StoredColumnForms::selectText(stored, selectLabels)) : stored.rawValue;
    cell.setComputedValue(isSelect ? std::nullopt : stored.computedValue);
    cell.type = Cell::inferType(cell.rawValue);
    if (stored.aiResultJSON)
        cell.setAiResult(AICellResult::fromJson(parseJSONText(*stored.aiResultJSON)));
    if (field.type == SheetColumnType::file)
        cell.setAttachments(fileAttachments(stored.typedValueJSON));
    return cell;
}

} // namespace

TableDataWindow TableWindowReader::loadTableDataWindow(const QUuid& tableID, const QList<ViewFilterRule>& filters,
    const QList<ViewSortRule>& sorts, qint64 from, qint64 to, SqliteConnection& connection)
{
    const QList<StoredField> fields = ProjectReader::loadFields(tableID, connection);
    TableDataWindow window = TableRecordOrderReader::windowWithFields(tableID, fields);
    TableRecordOrderReader::prepareDerivedTexts(tableID, fields, filters, sorts, connection);
    const RecordWindowQuery query
        = RecordWindowQuery::make(tableID, filters, sorts, TableRecordOrderReader::fieldsByColumn(fields));
    connection.queryFirst(query.countStatement, query.arguments,
        [&window](const SqliteRow& row) { window.totalRowCount = RowReaders::rowInt(row, 0); });
    window.offset = std::max<qint64>(0, from);
    if (to <= window.offset)
        return window;

    QList<SqlValue> pageArguments = query.arguments;
    pageArguments << SqlValue(to - window.offset) << SqlValue(window.offset);
    QList<TableOrderedRecord> records;
    connection.query(query.pageStatement, pageArguments,
        [&records](const SqliteRow& row) { records.append(TableRecordOrderReader::orderedRecord(row)); });
    TableRecordOrderReader::fillRows(window, fields, records, connection);
    return window;
}

QHash<QUuid, QHash<QUuid, Cell>> TableWindowReader::loadStoredCells(
    const QList<QUuid>& recordIDs, const QList<StoredField>& fields, SqliteConnection& connection)
{
    QHash<QUuid, QHash<QUuid, Cell>> cells;
    if (recordIDs.isEmpty())
        return cells;
    // A table has a few fields: a short list is searched faster than a hash is probed. The
    // select labels are decoded once a page, not once a cell.
    struct WindowField {
        const StoredField* field;
        QHash<QUuid, QString> selectLabels;
    };
    std::vector<WindowField> windowFields;
    windowFields.reserve(size_t(fields.size()));
    for (const StoredField& field : fields)
        windowFields.push_back(WindowField { &field, StoredColumnForms::selectLabels(field) });
    cells.reserve(recordIDs.size());

    // Only what a display cell is made of is read; the identifiers are read from the stored
    // bytes without a string, and only another form goes the general road.
    auto uuidAt = [](const SqliteRow& row, int column) {
        if (row.columnType(column) == SqlValue::Type::text)
            if (const std::optional<QUuid> id = UuidText::parseUtf8(row.rawView(column)))
                return *id;
        return StoredColumnReaders::requiredUuid(row, column);
    };
    for (qsizetype start = 0; start < recordIDs.size(); start += cellReadChunk) {
        const qsizetype count = std::min(cellReadChunk, recordIDs.size() - start);
        SqliteStatement statement = connection.prepare(
            QStringLiteral("SELECT id, table_id, record_id, field_id, raw_value, typed_value_json,\n"
                           "       computed_value, ai_result_json\nFROM cells\nWHERE record_id IN (")
            + SqlPlaceholders::list(count) + QStringLiteral(") AND deleted_at IS NULL"));
        for (qsizetype i = 0; i < count; ++i)
            statement.bind(int(i) + 1, SqlValue::uuid(recordIDs[start + i]));
        // The index gives a record's cells one after another.
        QUuid currentRecord;
        QHash<QUuid, Cell>* recordCells = nullptr;
        StoredCell stored;
        while (statement.step()) {
            const SqliteRow row = statement.row();
            // A cell row whose identifiers do not read fails the window, as every stored read does.
            stored.id = uuidAt(row, 0);
            stored.tableID = uuidAt(row, 1);
            stored.recordID = uuidAt(row, 2);
            stored.fieldID = uuidAt(row, 3);
            const auto field = std::find_if(windowFields.cbegin(), windowFields.cend(),
                [&](const WindowField& candidate) { return candidate.field->id == stored.fieldID; });
            if (field == windowFields.cend())
                continue;
            stored.rawValue = RowReaders::rowCellText(row, 4);
            stored.typedValueJSON = StoredColumnReaders::optionalText(row, 5);
            stored.computedValue = StoredColumnReaders::optionalText(row, 6);
            stored.aiResultJSON = StoredColumnReaders::optionalText(row, 7);
            if (!recordCells || stored.recordID != currentRecord) {
                currentRecord = stored.recordID;
                recordCells = &cells[currentRecord];
            }
            recordCells->insert(stored.fieldID, displayCell(stored, *field->field, field->selectLabels));
        }
    }
    return cells;
}

void TableWindowReader::putDerivedCells(QHash<QUuid, QHash<QUuid, Cell>>& cells, const QList<QUuid>& recordIDs,
    const QList<StoredField>& fields, const QHash<QUuid, QPair<QDateTime, QDateTime>>& recordTimes,
    SqliteConnection& connection)
{
    if (recordIDs.isEmpty())
        return;

    WindowTextResolver resolver(connection);
    for (const StoredField& field : fields) {
        if (!capabilities(field.type).derived)
            continue;
        for (const QUuid& recordID : recordIDs) {
            const QString text = field.type == SheetColumnType::linkedRecord
                ? resolver.linkedRecordText(recordID, field, 0)
                : resolver.lookupText(recordID, field, 0);
            if (text.isEmpty()) {
                if (auto found = cells.find(recordID); found != cells.end())
                    found->remove(field.id);
            } else {
                cells[recordID].insert(field.id, derivedTextCell(text));
            }
        }
    }

    for (const StoredField& field : fields) {
        if (!isTimestamp(field.type))
            continue;
        for (const QUuid& recordID : recordIDs) {
            const QPair<QDateTime, QDateTime> times = recordTimes.value(recordID);
            const QDateTime& time = field.type == SheetColumnType::createdAt ? times.first : times.second;
            cells[recordID].insert(
                field.id, derivedTextCell(StoredTimeText::timestampText(RowReaders::millisecondsSince1970(time))));
        }
    }
}

namespace {

std::optional<QList<FileAttachment>> fileAttachments(const std::optional<QString>& typedValueJSON)
{
    if (!typedValueJSON)
        return std::nullopt;
    try {
        const FileCellValue value = FileCellValue::fromJson(parseJSONText(*typedValueJSON));
        if (value.attachments.isEmpty())
            return std::nullopt;
        return value.attachments;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

} // namespace zavovoz
