#include "Shell/Commands/ProjectWindowValue.h"

#include "Model/ModelDecodingError.h"
#include "Support/UuidText.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace zavovoz {

namespace {

QUuid decodedUuid(const QJsonValue& value, const char* key)
{
    if (!value.isString())
        throw ModelDecodingError(
            QStringLiteral("%1: expected UUID text").arg(QLatin1String(key)), ModelDecodingError::Kind::typeMismatch);
    const std::optional<QUuid> id = UuidText::parse(value.toString());
    if (!id)
        throw ModelDecodingError(QStringLiteral("%1: not a UUID \"%2\"").arg(QLatin1String(key), value.toString()));
    return *id;
}

} // namespace

ProjectWindowValue ProjectWindowValue::makeNew(LatestProjectChoice choice)
{
    return { std::nullopt, QUuid::createUuid(), choice == LatestProjectChoice::reopen };
}

QJsonObject ProjectWindowValue::toJson() const
{
    QJsonObject object;
    if (projectID)
        object.insert(QLatin1String("projectID"), UuidText::format(*projectID));
    object.insert(QLatin1String("instanceID"), UuidText::format(instanceID));
    object.insert(QLatin1String("opensLatestProject"), opensLatestProject);
    return object;
}

ProjectWindowValue ProjectWindowValue::fromJson(const QJsonObject& object)
{
    for (const char* key : { "instanceID", "opensLatestProject" }) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            throw ModelDecodingError(
                QStringLiteral("%1: key not found").arg(QLatin1String(key)), ModelDecodingError::Kind::keyNotFound);
    }
    const QJsonValue opens = object.value(QLatin1String("opensLatestProject"));
    if (!opens.isBool())
        throw ModelDecodingError(
            QStringLiteral("opensLatestProject: expected a Bool"), ModelDecodingError::Kind::typeMismatch);
    ProjectWindowValue value;
    value.instanceID = decodedUuid(object.value(QLatin1String("instanceID")), "instanceID");
    value.opensLatestProject = opens.toBool();
    const QJsonValue project = object.value(QLatin1String("projectID"));
    if (!project.isUndefined() && !project.isNull())
        value.projectID = decodedUuid(project, "projectID");
    return value;
}

size_t qHash(const ProjectWindowValue& value, size_t seed) noexcept
{
    return qHashMulti(seed, value.projectID.value_or(QUuid()), value.projectID.has_value(), value.instanceID,
        value.opensLatestProject);
}

} // namespace zavovoz
