#pragma once
// Options of a button field: its action, caption, the field holding the recipient and the
// message templates. A value; copy freely, any thread.

#include "Model/ButtonFieldAction.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ButtonFieldOptions {
    ButtonFieldAction action = ButtonFieldAction::sendSMS;
    QString label;
    std::optional<QUuid> recipientFieldID;
    QString smsBodyTemplate;
    QString emailSubjectTemplate;
    QString emailBodyTemplate;

    ButtonFieldOptions() = default;
    ButtonFieldOptions(ButtonFieldAction action, QString label, std::optional<QUuid> recipientFieldID,
        QString smsBodyTemplate, QString emailSubjectTemplate, QString emailBodyTemplate);

    friend bool operator==(const ButtonFieldOptions&, const ButtonFieldOptions&) = default;

    // Every key always except "recipientFieldID", written only when set.
    QJsonObject toJson() const;
    // Strict: all keys but "recipientFieldID" required; the action must be a raw value.
    // Throws ModelDecodingError.
    static ButtonFieldOptions fromJson(const QJsonValue& json);
};

} // namespace zavovoz
