#pragma once
// The output of one executed step, which later steps of the run can take in through their
// templates. A value; any thread.

#include "Model/Automation/AutomationStepOutputKey.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct AutomationStepOutput {
    QUuid actionID;
    AutomationStepOutputKey key = AutomationStepOutputKey::response;
    QString value; // what it holds for each kind is the step runners' choice

    // All three keys are written always and required on read.
    QJsonObject toJson() const;
    static AutomationStepOutput fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationStepOutput&, const AutomationStepOutput&) = default;
};

} // namespace zavovoz
