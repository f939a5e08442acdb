#include "Persistence/Stored/TypedCellColumns.h"

#include "Model/CellValueParser.h"
#include "Model/FileCellValue.h"
#include "Model/SelectCellValue.h"
#include "Persistence/Stored/CellTextConversions.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <QJsonDocument>

namespace zavovoz {

TypedCellColumns TypedCellColumns::typedCellColumns(
    const Cell& cell, SheetColumnType columnType, const std::optional<FieldOptions>& fieldOptions)
{
    const QString trimmed = TextServices::trimmed(cell.computedValue() ? *cell.computedValue() : cell.rawValue);
    const std::optional<QString> text = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    TypedCellColumns columns;
    switch (columnType) {
    case SheetColumnType::text:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::formula:
        columns.typedText = text;
        break;
    case SheetColumnType::number:
        columns.typedText = text;
        columns.typedNumber = NumberText::parseCLocale(trimmed);
        break;
    case SheetColumnType::date:
        columns.typedText = text;
        if (const auto range = CellTextConversions::dateMillisecondRange(trimmed))
            columns.typedDateMs = range->start;
        break;
    case SheetColumnType::boolean:
        columns.typedText = text;
        columns.typedBool = CellValueParser::parseBool(trimmed);
        break;
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect: {
        columns.typedText = text;
        const QList<SelectOption> options
            = fieldOptions && fieldOptions->select ? fieldOptions->select->options : QList<SelectOption>();
        const SelectCellValue value(CellTextConversions::selectOptionIDs(cell.rawValue, columnType, options));
        columns.typedValueJSON = encodeJSONText(value.toJson());
        break;
    }
    case SheetColumnType::file:
        columns.typedText = text;
        if (cell.attachments() && !cell.attachments()->isEmpty())
            columns.typedValueJSON = encodeJSONText(FileCellValue(*cell.attachments()).toJson());
        break;
    case SheetColumnType::linkedRecord:
    case SheetColumnType::lookup:
    case SheetColumnType::button:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return columns;
}

QString TypedCellColumns::encodeJSONText(const QJsonObject& value)
{
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

QString TypedCellColumns::encodeJSONText(const QJsonArray& value)
{
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

bool TypedCellColumns::storesNoCellRows(SheetColumnType columnType)
{
    switch (columnType) {
    case SheetColumnType::linkedRecord:
    case SheetColumnType::lookup:
    case SheetColumnType::button:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        return true;
    default:
        return false;
    }
}

} // namespace zavovoz
