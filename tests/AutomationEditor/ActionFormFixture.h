#pragma once
// A project as the action form's store shows it: Contacts (the trigger's table; Name, Email and
// a link Company to Companies), Companies (Name, Size) and Log (nothing a step may write); an
// automation on Contacts built from steps; and a form on it whose published drafts are kept.

#include "AutomationEditor/ActionFormModel.h"
#include "ScriptedActionFormStore.h"

#include "Support/InMemoryCredentialStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace zavovoz::testing {

class ActionFormFixture : public ::testing::Test {
protected:
    ActionFormFixture();
    ~ActionFormFixture() override;

    // An automation of the trigger kind on Contacts (no table for a webhook) with these steps.
    Automation automationWith(AutomationTriggerKind trigger, const QList<AutomationAction>& steps) const;
    // A selected step of the kind with a fresh id and nothing set.
    static AutomationAction step(AutomationActionKind kind);
    // A form on the automation for the step of `actionID`, published drafts going to `published`.
    std::unique_ptr<ActionFormModel> makeForm(const Automation& automation, const std::optional<QUuid>& actionID);
    std::unique_ptr<ActionFormModel> makeForm(const Automation& automation, const std::optional<QUuid>& actionID,
        std::function<bool(const AutomationAction&)> canTestAction);

    const QUuid contacts = QUuid::createUuid();
    const QUuid companies = QUuid::createUuid();
    const QUuid log = QUuid::createUuid();
    const QUuid contactName = QUuid::createUuid();
    const QUuid contactEmail = QUuid::createUuid();
    const QUuid contactCompany = QUuid::createUuid();
    const QUuid companyName = QUuid::createUuid();
    const QUuid companySize = QUuid::createUuid();

    ScriptedActionFormStore store;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    QList<AutomationAction> published;
    QList<AutomationAction> tested;
};

} // namespace zavovoz::testing
