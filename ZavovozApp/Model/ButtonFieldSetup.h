#pragma once
// The editable state of the button field setup: the column and header, the action, the
// caption, the field holding the recipient and the message templates.
// A value; copy freely, any thread.

#include "Model/ButtonFieldAction.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ButtonFieldSetup {
    qint64 column = 1; // 1-based
    QString fieldName;
    ButtonFieldAction action = ButtonFieldAction::sendSMS;
    QString label;
    std::optional<QUuid> recipientFieldID;
    QString smsBodyTemplate;
    QString emailSubjectTemplate;
    QString emailBodyTemplate;

    friend bool operator==(const ButtonFieldSetup&, const ButtonFieldSetup&) = default;
};

} // namespace zavovoz
