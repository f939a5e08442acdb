#pragma once
// The answer of testing one step of an automation against a sample record: the outcome, the
// sample, the logs of the steps run and the test output the builder keeps on the automation.
// In memory only. A value; any thread.

#include "Model/Automation/AutomationActionTestOutput.h"
#include "Model/Automation/AutomationActionTestStepLog.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationActionTestReport {
    // The message of a test that ran to its end.
    static QString completedMessage() { return QStringLiteral("Action test completed"); }

    QUuid id; // new for every test
    QUuid automationID;
    QUuid actionID; // the tested step
    AutomationActionTestStatus status = AutomationActionTestStatus::succeeded;
    QString message; // completedMessage(), or why the test failed
    std::optional<QString> tableName; // the trigger table the sample came from
    std::optional<QString> recordName;
    std::optional<QUuid> recordID;
    QList<AutomationActionTestStepLog> steps; // empty when the test stopped before a step ran
    std::optional<AutomationActionTestOutput> testOutput;
    QDateTime startedAt;
    QDateTime finishedAt;

    friend bool operator==(const AutomationActionTestReport&, const AutomationActionTestReport&) = default;
};

} // namespace zavovoz
