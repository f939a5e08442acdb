/*
 * Works out what a stored cell shows, from its field's options and its record. Select cells go
 * through two steps: selectLabels decodes the options into a map from id to label, then selectText
 * looks up the ids in the cell's typed value and falls back to the raw value. Both steps catch
 * decoding errors, while decodeFieldOptions lets them through to its caller.
 */
#include "Persistence/Stored/StoredColumnForms.h"

#include "Model/SelectCellValue.h"
#include "Persistence/Stored/StoredViewRules.h"

#include <QHash>

namespace zavovoz {

FieldOptions StoredColumnForms::decodeFieldOptions(const std::optional<QString>& optionsJSON)
{
    if (!optionsJSON)
        return FieldOptions();
    return FieldOptions::fromJson(StoredViewRules::parseJSONText(*optionsJSON));
}

QString StoredColumnForms::selectText(const StoredCell& cell, const StoredField& field)
{
    if (field.type != SheetColumnType::singleSelect && field.type != SheetColumnType::multiSelect)
        return cell.rawValue;
    // Decodes the options on each call; for many cells of one field, call selectLabels once and
    // use the overload that takes the labels.
    return selectText(cell, selectLabels(field));
}

QHash<QUuid, QString> StoredColumnForms::selectLabels(const StoredField& field)
{
    QHash<QUuid, QString> labels;
    if (field.type != SheetColumnType::singleSelect && field.type != SheetColumnType::multiSelect)
        return labels;
    try {
        const FieldOptions options = decodeFieldOptions(field.optionsJSON);
        if (!options.select)
            return labels;
        // Damaged options may repeat an id; the first option with it wins.
        for (const SelectOption& option : options.select->options) {
            if (!labels.contains(option.id))
                labels.insert(option.id, option.label);
        }
    } catch (const std::exception&) {
        labels.clear();
    }
    return labels;
}

QString StoredColumnForms::selectText(const StoredCell& cell, const QHash<QUuid, QString>& labels)
{
    if (labels.isEmpty() || !cell.typedValueJSON)
        return cell.rawValue;
    try {
        const SelectCellValue value = SelectCellValue::fromJson(StoredViewRules::parseJSONText(*cell.typedValueJSON));
        QStringList shown;
        for (const QUuid& id : value.optionIDs) {
            const auto found = labels.constFind(id);
            // Ids without a label are skipped: if only the second of two stored ids is known and
            // its label is "Done", the text is "Done" with no separator.
            if (found != labels.constEnd())
                shown.append(*found);
        }
        // When none of the ids is known, the raw value is shown rather than an empty text.
        return shown.isEmpty() ? cell.rawValue : shown.join(QStringLiteral(", "));
    } catch (const std::exception&) {
        return cell.rawValue;
    }
}

QString StoredColumnForms::storedCellDisplayText(const StoredRecord& record, const StoredField& field)
{
    // The time types come from the record itself, so they are answered before the cell lookup and
    // need no cell. Converting to UTC keeps the text independent of the time zone the value
    // carries.
    if (field.type == SheetColumnType::createdAt)
        return record.createdAt.toUTC().toString(Qt::ISODate);
    if (field.type == SheetColumnType::updatedAt)
        return record.updatedAt.toUTC().toString(Qt::ISODate);
    const auto cell = record.cellsByFieldID.constFind(field.id);
    if (cell == record.cellsByFieldID.constEnd())
        return QString();
    if (field.type == SheetColumnType::singleSelect || field.type == SheetColumnType::multiSelect)
        return selectText(*cell, field);
    // Presence decides, not content: a computed value that is set but empty still hides the raw
    // value.
    return cell->computedValue ? *cell->computedValue : cell->rawValue;
}

std::optional<StoredField> StoredColumnForms::loadStoredField(const QUuid& id, SqliteConnection& connection)
{
    std::optional<StoredField> field;
    // The selected columns must keep the order StoredField::fromRow reads them in. When no row
    // matches, the callback does not run and field stays empty.
    connection.queryFirst(QStringLiteral("SELECT id, table_id, name, field_type, order_index, width, options_json\n"
                                         "FROM fields\n"
                                         "WHERE id = ? AND deleted_at IS NULL\n"
                                         "LIMIT 1"),
        { SqlValue::uuid(id) }, [&](const SqliteRow& row) { field = StoredField::fromRow(row); });
    return field;
}

} // namespace zavovoz
