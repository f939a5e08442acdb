#pragma once
// A fresh in-memory credential store for each test, the credential and base URL variables
// cleared before and restored after, and the Reddit flag reset; plus a trigger record to run
// app steps against.

#include "Automation/AutomationAppConnector.h"
#include "Model/Automation/AutomationAction.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Workbook.h"
#include "Support/InMemoryCredentialStore.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <memory>
#include <optional>

namespace zavovoz::test {

class AppConnectionTest : public ::testing::Test {
protected:
    AppConnectionTest();
    ~AppConnectionTest() override;

    // Sets a variable for this test only; none unsets it.
    void setVariable(const char* name, std::optional<QByteArray> value);
    // A step of the app and action with these inputs, against the fixture's record.
    static AutomationAction appStep(
        const QString& appID, const QString& actionID, const QHash<QString, QString>& inputs);
    AutomationAppRenderedRequest render(const AutomationAction& step) const;

    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
    Workbook workbook;
    AutomationRunTrigger trigger;

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace zavovoz::test
