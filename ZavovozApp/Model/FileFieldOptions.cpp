/*
 * Converts the limits of a file field to and from JSON, leaving out what is not set. It only
 * carries the limits; nothing here applies them.
 */
#include "Model/FileFieldOptions.h"

#include "Model/WorkbookJsonFields.h"

#include <QJsonArray>

namespace zavovoz {

FileFieldOptions::FileFieldOptions(std::optional<qint64> maxAttachments, std::optional<QStringList> allowedContentTypes)
    : maxAttachments(maxAttachments)
    , allowedContentTypes(std::move(allowedContentTypes))
{
}

QJsonObject FileFieldOptions::toJson() const
{
    QJsonObject object;
    if (maxAttachments)
        object.insert(QStringLiteral("maxAttachments"), *maxAttachments);
    if (allowedContentTypes)
        object.insert(QStringLiteral("allowedContentTypes"), QJsonArray::fromStringList(*allowedContentTypes));
    return object;
}

FileFieldOptions FileFieldOptions::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("file"));
    std::optional<QStringList> types;
    if (const auto array = F::optionalArray(object, "allowedContentTypes")) {
        // Set before the loop so that a present but empty array gives an empty list, not none.
        // toJson() keeps the two apart as well: [] against no key.
        types.emplace();
        for (qsizetype i = 0; i < array->size(); ++i)
            types->append(F::toString(array->at(i), QStringLiteral("allowedContentTypes[%1]").arg(i)));
    }
    return FileFieldOptions(F::optionalInteger(object, "maxAttachments"), std::move(types));
}

} // namespace zavovoz
