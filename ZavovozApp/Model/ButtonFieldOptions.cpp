/*
 * Turns button field options into a JSON object and back, where a key that fromJson requires must
 * also be one that toJson writes unconditionally, or saved options could not be read again.
 */
#include "Model/ButtonFieldOptions.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

// In the initializer list the name in parentheses is the parameter, which hides the member of the
// same name. The strings are taken by value and moved in.
ButtonFieldOptions::ButtonFieldOptions(ButtonFieldAction action, QString label, std::optional<QUuid> recipientFieldID,
    QString smsBodyTemplate, QString emailSubjectTemplate, QString emailBodyTemplate)
    : action(action)
    , label(std::move(label))
    , recipientFieldID(recipientFieldID)
    , smsBodyTemplate(std::move(smsBodyTemplate))
    , emailSubjectTemplate(std::move(emailSubjectTemplate))
    , emailBodyTemplate(std::move(emailBodyTemplate))
{
}

QJsonObject ButtonFieldOptions::toJson() const
{
    // Empty texts are written too, since fromJson refuses an object that lacks their keys.
    QJsonObject object {
        { QStringLiteral("action"), buttonFieldActionToJson(action) },
        { QStringLiteral("label"), label },
        { QStringLiteral("smsBodyTemplate"), smsBodyTemplate },
        { QStringLiteral("emailSubjectTemplate"), emailSubjectTemplate },
        { QStringLiteral("emailBodyTemplate"), emailBodyTemplate },
    };
    if (recipientFieldID)
        object.insert(QStringLiteral("recipientFieldID"), WorkbookJsonFields::fromUuid(*recipientFieldID));
    return object;
}

ButtonFieldOptions ButtonFieldOptions::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("button"));
    const auto text = [&object](const char* key) { return F::toString(F::required(object, key), QLatin1String(key)); };
    // C++ leaves the order of these argument reads open, so with several bad keys it is not fixed
    // which one gets reported.
    return ButtonFieldOptions(buttonFieldActionFromJson(F::required(object, "action")), text("label"),
        F::optionalUuid(object, "recipientFieldID"), text("smsBodyTemplate"), text("emailSubjectTemplate"),
        text("emailBodyTemplate"));
}

} // namespace zavovoz
