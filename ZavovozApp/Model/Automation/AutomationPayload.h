#pragma once
// A list of automations with a format number; only a container, nothing fixes the number.
// A value; any thread.

#include "Model/Automation/Automation.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace zavovoz {

struct AutomationPayload {
    qint64 version = 0;
    QList<Automation> automations;

    // Both keys are written always and required on read.
    QJsonObject toJson() const;
    static AutomationPayload fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationPayload&, const AutomationPayload&) = default;
};

} // namespace zavovoz
