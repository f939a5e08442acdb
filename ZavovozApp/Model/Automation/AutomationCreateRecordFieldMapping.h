#pragma once
// One field value of the record that a create-record step creates. A value; any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationCreateRecordFieldMapping {
    QUuid id;
    std::optional<QUuid> targetFieldID; // absent until chosen
    QString valueTemplate;

    QJsonObject toJson() const;
    // "id" and "valueTemplate" are required.
    static AutomationCreateRecordFieldMapping fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationCreateRecordFieldMapping&, const AutomationCreateRecordFieldMapping&)
        = default;
};

} // namespace zavovoz
