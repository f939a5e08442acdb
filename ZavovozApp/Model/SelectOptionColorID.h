#pragma once
// The chip colour of a select option, stored by raw value; decoding is strict.
// The colours themselves belong to the design tokens. Pure functions, any thread.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class SelectOptionColorID { gray, peach, yellow, blue, green, coral, plum };

// "gray", "peach", ...
QString rawValue(SelectOptionColorID color);
// Exact, case-sensitive lookup; none for any other text ("Gray", "red").
std::optional<SelectOptionColorID> selectOptionColorIDFromRawValue(QStringView raw);
// "Gray", "Peach", ...
QString title(SelectOptionColorID color);
// gray first, plum last.
const QList<SelectOptionColorID>& allSelectOptionColorIDs();

QJsonValue selectOptionColorIDToJson(SelectOptionColorID color);
// A string holding one of the raw values; anything else throws ModelDecodingError.
SelectOptionColorID selectOptionColorIDFromJson(const QJsonValue& json);

size_t qHash(SelectOptionColorID color, size_t seed = 0) noexcept;

} // namespace zavovoz
