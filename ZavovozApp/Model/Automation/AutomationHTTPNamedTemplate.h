#pragma once
// A name with a value template, the common form of HTTP request headers and query parameters;
// all three keys are written always and required on read. A value; any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct AutomationHTTPNamedTemplate {
    QUuid id;
    QString name;
    QString valueTemplate;

    QJsonObject toJson() const;
    // `what` names the record in the error message.
    static AutomationHTTPNamedTemplate fromJson(const QJsonValue& json, const QString& what);

    friend bool operator==(const AutomationHTTPNamedTemplate&, const AutomationHTTPNamedTemplate&) = default;
};

} // namespace zavovoz
