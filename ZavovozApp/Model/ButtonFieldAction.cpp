/*
 * Converts the button actions to and from their stored text, as plain strings and as JSON, and
 * supplies their titles, with the JSON pair and the hash built on the raw-value functions.
 */
#include "Model/ButtonFieldAction.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>

namespace zavovoz {

QString rawValue(ButtonFieldAction action)
{
    // Whatever is not sendSMS counts as sendEmail, so a new case needs its own branch here and in
    // title.
    return action == ButtonFieldAction::sendSMS ? QStringLiteral("sendSMS") : QStringLiteral("sendEmail");
}

std::optional<ButtonFieldAction> buttonFieldActionFromRawValue(QStringView raw)
{
    if (raw == u"sendSMS")
        return ButtonFieldAction::sendSMS;
    if (raw == u"sendEmail")
        return ButtonFieldAction::sendEmail;
    return std::nullopt;
}

QString title(ButtonFieldAction action)
{
    return action == ButtonFieldAction::sendSMS ? QStringLiteral("Send SMS") : QStringLiteral("Send Email");
}

const QList<ButtonFieldAction>& allButtonFieldActions()
{
    static const QList<ButtonFieldAction> all = { ButtonFieldAction::sendSMS, ButtonFieldAction::sendEmail };
    return all;
}

QJsonValue buttonFieldActionToJson(ButtonFieldAction action) { return rawValue(action); }

ButtonFieldAction buttonFieldActionFromJson(const QJsonValue& json)
{
    const QString raw = WorkbookJsonFields::toString(json, QStringLiteral("action"));
    const auto action = buttonFieldActionFromRawValue(raw);
    // fail throws, so the dereference below is reached only with a value.
    if (!action)
        WorkbookJsonFields::fail(QStringLiteral("action: unknown value \"%1\"").arg(raw));
    return *action;
}

// Hashes the text and not the enum number, so reordering the cases leaves the hashes for a given
// seed alone.
size_t qHash(ButtonFieldAction action, size_t seed) noexcept { return qHash(rawValue(action), seed); }

} // namespace zavovoz
