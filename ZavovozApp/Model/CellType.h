#pragma once
// The coarse kind of a cell's content, stored by raw value; decoding is strict.
// Pure functions, any thread.

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

// error is never produced by inference. One byte, so that it packs beside a cell's text.
enum class CellType : quint8 { empty, text, number, formula, error };

// "empty", "text", "number", "formula", "error".
QString rawValue(CellType type);
std::optional<CellType> cellTypeFromRawValue(QStringView raw);

QJsonValue cellTypeToJson(CellType type);
// A string holding one of the raw values; anything else throws ModelDecodingError.
CellType cellTypeFromJson(const QJsonValue& json);

size_t qHash(CellType type, size_t seed = 0) noexcept;

} // namespace zavovoz
