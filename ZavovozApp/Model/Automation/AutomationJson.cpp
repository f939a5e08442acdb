/*
 * Reads required members and writes optional ones for the automation records. Each reader lets
 * F::required fetch the member before converting it, and hands the key on to the converter as
 * well. The insert overloads differ only in how the value is converted.
 */
#include "Model/Automation/AutomationJson.h"

#include <QSet>

namespace zavovoz {

using F = WorkbookJsonFields;

QString AutomationJson::requiredString(const QJsonObject& object, const char* key)
{
    return F::toString(F::required(object, key), QLatin1String(key));
}

QUuid AutomationJson::requiredUuid(const QJsonObject& object, const char* key)
{
    return F::toUuid(F::required(object, key), QLatin1String(key));
}

QDateTime AutomationJson::requiredDate(const QJsonObject& object, const char* key)
{
    return F::toDate(F::required(object, key), QLatin1String(key));
}

qint64 AutomationJson::requiredInteger(const QJsonObject& object, const char* key)
{
    return F::toInteger(F::required(object, key), QLatin1String(key));
}

// An absent id leaves the object untouched, including a member already stored under that key.
void AutomationJson::insert(QJsonObject& object, const char* key, const std::optional<QUuid>& id)
{
    if (id)
        object.insert(QLatin1String(key), F::fromUuid(*id));
}

// Presence decides, not content: an empty string is still written.
void AutomationJson::insert(QJsonObject& object, const char* key, const std::optional<QString>& text)
{
    if (text)
        object.insert(QLatin1String(key), *text);
}

void AutomationJson::insert(QJsonObject& object, const char* key, const std::optional<QDateTime>& time)
{
    if (time)
        object.insert(QLatin1String(key), F::fromDate(*time));
}

} // namespace zavovoz
