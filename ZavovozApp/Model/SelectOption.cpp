/*
 * Converts one select choice to and from JSON and hashes it. Identifier and label are mandatory
 * when reading; the colour is optional and its key is left out when unset.
 */
#include "Model/SelectOption.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>

namespace zavovoz {

SelectOption::SelectOption(const QUuid& id, QString label, std::optional<SelectOptionColorID> colorID)
    : id(id)
    , label(std::move(label))
    , colorID(colorID)
{
}

QJsonObject SelectOption::toJson() const
{
    QJsonObject object { { QStringLiteral("id"), WorkbookJsonFields::fromUuid(id) },
        { QStringLiteral("label"), label } };
    if (colorID)
        object.insert(QStringLiteral("colorID"), selectOptionColorIDToJson(*colorID));
    return object;
}

SelectOption SelectOption::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("SelectOption"));
    std::optional<SelectOptionColorID> color;
    // The colour is decoded only when present, so an option without one loads as uncoloured
    // instead of failing.
    if (F::isPresent(object, "colorID"))
        color = selectOptionColorIDFromJson(object.value(QLatin1String("colorID")));
    return SelectOption(F::toUuid(F::required(object, "id"), QStringLiteral("id")),
        F::toString(F::required(object, "label"), QStringLiteral("label")), color);
}

size_t qHash(const SelectOption& option, size_t seed) noexcept
{
    // The shift by one keeps "no colour" apart from the colour with enum value 0: they contribute
    // 0 and 1.
    return qHashMulti(seed, option.id, option.label, option.colorID ? int(*option.colorID) + 1 : 0);
}

} // namespace zavovoz
