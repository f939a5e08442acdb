/*
 * Derives a cell's stored columns in two steps: scalarColumns reads the trimmed shown text into
 * text, number, date and flag, then typedCellColumns adds JSON for select and file cells. A value
 * that is absent stays an empty optional. The work depends on the arguments alone, with no state
 * kept between calls.
 */
#include "Persistence/Stored/TypedCellColumns.h"

#include "Model/CellValueParser.h"
#include "Model/FileCellValue.h"
#include "Model/SelectCellText.h"
#include "Model/SelectCellValue.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Stored/CellTextConversions.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <QJsonDocument>

namespace zavovoz {

TypedCellColumns TypedCellColumns::scalarColumns(const Cell& cell, SheetColumnType columnType)
{
    TypedCellColumns columns;
    if (storesNoCellRows(columnType))
        return columns;
    // The shown text is handed over as a view, so all deriving happens inside the callback.
    cell.withShownText([&](QStringView shown) { derive(columns, TextServices::trimmedView(shown), columnType); });
    return columns;
}

void TypedCellColumns::derive(TypedCellColumns& columns, QStringView trimmed, SheetColumnType columnType)
{
    // Blank text leaves typedText absent, not an empty string: a cell of two spaces trims to
    // nothing and is stored as NULL.
    if (!trimmed.isEmpty())
        columns.typedText = CellText(trimmed);
    // The text is kept beside the value read from it, and a column type has one value kind, so at
    // most one of number, date and bool is set.
    switch (valueKind(columnType)) {
    case FieldValueKind::number:
        columns.typedNumber = NumberText::parseCLocale(trimmed);
        break;
    case FieldValueKind::date:
        // A date text reads as a range and its start alone is kept; text that gives no range
        // leaves typedDateMs absent.
        if (const auto range = CellTextConversions::dateMillisecondRange(trimmed))
            columns.typedDateMs = range->start;
        break;
    case FieldValueKind::boolean:
        columns.typedBool = CellValueParser::parseBool(trimmed);
        break;
    case FieldValueKind::text:
        break;
    }
}

TypedCellColumns TypedCellColumns::typedCellColumns(
    const Cell& cell, SheetColumnType columnType, const std::optional<FieldOptions>& fieldOptions)
{
    TypedCellColumns columns = scalarColumns(cell, columnType);
    switch (columnType) {
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect: {
        // Without select options the list is empty, and the conversion still runs.
        const QList<SelectOption> options
            = fieldOptions && fieldOptions->select ? fieldOptions->select->options : QList<SelectOption>();
        const SelectCellValue value(SelectCellText::selectOptionIDs(cell.rawValue.toString(), columnType, options));
        // Written for a select cell even when no option is chosen, whereas a file cell without
        // attachments leaves the JSON absent.
        columns.typedValueJSON = encodeJSONText(value.toJson());
        break;
    }
    case SheetColumnType::file:
        if (cell.attachments() && !cell.attachments()->isEmpty())
            columns.typedValueJSON = encodeJSONText(FileCellValue(*cell.attachments()).toJson());
        break;
    // With no default label, a compiler's enum switch warning can point here when a column type is
    // added.
    case SheetColumnType::text:
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::boolean:
    case SheetColumnType::formula:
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
    // Qt writes the JSON as UTF-8 bytes and keeps object keys sorted, so insertion order does not
    // show in the text.
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

QString TypedCellColumns::encodeJSONText(const QJsonArray& value)
{
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

bool TypedCellColumns::storesNoCellRows(SheetColumnType columnType) { return !capabilities(columnType).storedFromGrid; }

} // namespace zavovoz
