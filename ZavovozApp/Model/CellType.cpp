#include "Model/CellType.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>
#include <iterator>

namespace zavovoz {

namespace {

constexpr const char16_t* kCellTypeRawValues[] = { u"empty", u"text", u"number", u"formula", u"error" };

} // namespace

QString rawValue(CellType type) { return QString::fromUtf16(kCellTypeRawValues[static_cast<int>(type)]); }

std::optional<CellType> cellTypeFromRawValue(QStringView raw)
{
    for (int i = 0; i < int(std::size(kCellTypeRawValues)); ++i) {
        if (raw == QStringView(kCellTypeRawValues[i]))
            return static_cast<CellType>(i);
    }
    return std::nullopt;
}

QJsonValue cellTypeToJson(CellType type) { return rawValue(type); }

CellType cellTypeFromJson(const QJsonValue& json)
{
    const QString raw = WorkbookJsonFields::toString(json, QStringLiteral("type"));
    const auto type = cellTypeFromRawValue(raw);
    if (!type)
        WorkbookJsonFields::fail(QStringLiteral("type: unknown value \"%1\"").arg(raw));
    return *type;
}

size_t qHash(CellType type, size_t seed) noexcept { return qHash(rawValue(type), seed); }

} // namespace zavovoz
