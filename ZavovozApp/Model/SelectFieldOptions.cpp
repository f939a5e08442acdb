/*
 * Stores a select field's choices as a JSON array and rebuilds them in the same order, leaving
 * each element's format to SelectOption.
 */
#include "Model/SelectFieldOptions.h"

#include "Model/WorkbookJsonFields.h"

#include <QJsonArray>

namespace zavovoz {

SelectFieldOptions::SelectFieldOptions(QList<SelectOption> options)
    : options(std::move(options))
{
}

QJsonObject SelectFieldOptions::toJson() const
{
    QJsonArray array;
    for (const SelectOption& option : options)
        array.append(option.toJson());
    return QJsonObject { { QStringLiteral("options"), array } };
}

SelectFieldOptions SelectFieldOptions::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("select"));
    const QJsonArray array = F::toArray(F::required(object, "options"), QStringLiteral("options"));
    QList<SelectOption> options;
    options.reserve(array.size());
    // Any element that fails to decode throws and abandons the whole list, so no partial set of
    // choices is returned. Labels are not normalised or checked for repeats here.
    for (const QJsonValue& value : array)
        options.append(SelectOption::fromJson(value));
    return SelectFieldOptions(std::move(options));
}

} // namespace zavovoz
