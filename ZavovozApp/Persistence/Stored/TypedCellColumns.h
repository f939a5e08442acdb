#pragma once
// The typed shadow values of one cell row (typed_value_json, typed_text, typed_number,
// typed_date_ms, typed_bool; each absent means NULL), derived by the one rule that every
// writer of cells uses, and the JSON text form of stored values. Pure functions, any thread.

#include "Model/Cell.h"
#include "Model/CellText.h"
#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Persistence/Sqlite/SqlValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace zavovoz {

struct TypedCellColumns {
    std::optional<QString> typedValueJSON;
    // The shown text trimmed; a short ASCII text is kept in place, as the cell keeps its own.
    std::optional<CellText> typedText;
    std::optional<double> typedNumber;
    std::optional<qint64> typedDateMs;
    std::optional<bool> typedBool;

    bool operator==(const TypedCellColumns&) const = default;

    // From the computed value when present, else the raw value; select values from the raw
    // value as stored.
    static TypedCellColumns typedCellColumns(
        const Cell& cell, SheetColumnType columnType, const std::optional<FieldOptions>& fieldOptions);
    // The same without typed_value_json: the four scalar columns that filters and sorts read.
    static TypedCellColumns scalarColumns(const Cell& cell, SheetColumnType columnType);

    // Compact JSON text, UTF-8.
    // Fields whose cells are never stored: their text is derived from links and record times.
    static bool storesNoCellRows(SheetColumnType columnType);

    static QString encodeJSONText(const QJsonObject& value);
    static QString encodeJSONText(const QJsonArray& value);

    // The bound forms of the four scalar columns (typed_bool as 0 or 1).
    SqlValue typedTextValue() const { return SqlValue::optionalText(typedText); }
    SqlValue typedNumberValue() const { return SqlValue::optionalReal(typedNumber); }
    SqlValue typedDateValue() const { return SqlValue::optionalInteger(typedDateMs); }
    SqlValue typedBoolValue() const { return typedBool ? SqlValue::flag(*typedBool) : SqlValue(); }

private:
    static void derive(TypedCellColumns& columns, QStringView trimmed, SheetColumnType columnType);
};

} // namespace zavovoz
