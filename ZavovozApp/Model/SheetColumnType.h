#pragma once
// The type of a field (column): a closed set of fifteen types, each stored and sent as its
// raw value ("text", "number", ..., "updatedAt"). Stored names that are not raw values read
// as text. Pure functions, any thread.

#include "Model/SheetColumnTypePresentation.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

// Declaration order is the order of every list of types.
enum class SheetColumnType {
    text,
    number,
    date,
    email,
    url,
    boolean,
    singleSelect,
    multiSelect,
    formula,
    linkedRecord,
    lookup,
    button,
    file,
    createdAt,
    updatedAt,
};

QString rawValue(SheetColumnType type);
// Exact, case-sensitive lookup among the fifteen raw values; none for any other text
// ("rollup", "Text", the empty text).
std::optional<SheetColumnType> sheetColumnTypeFromRawValue(QStringView raw);
// The reading rule for stored and received names: "rollup" and every text that is not a raw
// value give text. Never fails.
SheetColumnType sheetColumnTypeFromLenientRawValue(QStringView raw);

SheetColumnTypePresentation presentation(SheetColumnType type);
QString title(SheetColumnType type);
QString systemImageName(SheetColumnType type);
// createdAt and updatedAt: cells show the record's times and hold no entered data.
bool isTimestamp(SheetColumnType type);
bool isFile(SheetColumnType type);

// The fifteen types, text first and updatedAt last.
const QList<SheetColumnType>& allSheetColumnTypes();

// A JSON string holding the raw value.
QJsonValue sheetColumnTypeToJson(SheetColumnType type);
// Reads a string through the lenient rule; a value that is not a string throws
// ModelDecodingError.
SheetColumnType sheetColumnTypeFromJson(const QJsonValue& json);

size_t qHash(SheetColumnType type, size_t seed = 0) noexcept;

} // namespace zavovoz
