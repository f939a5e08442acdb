#pragma once
// The output that testing a step produced, kept in the automation's test outputs and offered
// to later steps' value pickers as the sample of that step's output. A value; any thread.

#include "Model/Automation/AutomationStepOutputKey.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationActionTestOutput {
    QUuid actionID;
    AutomationStepOutputKey key = AutomationStepOutputKey::response;
    QString value;
    std::optional<QString> renderedInput; // the request preview or prompt, when there was one
    QString message;
    QUuid tableID; // the table of the sample record
    QUuid recordID;
    QString actionSignature; // fingerprint of the step's settings at test time
    QDateTime createdAt;

    // "renderedInput" is written only when present and optional on read; every other key is
    // written always and required.
    QJsonObject toJson() const;
    static AutomationActionTestOutput fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationActionTestOutput&, const AutomationActionTestOutput&) = default;
};

} // namespace zavovoz
