/*
 * Builds the small project that action form tests work on: three tables in a scripted store, an
 * in-memory credential store, and helpers that make steps, automations and forms. A test makes its
 * steps, puts them into an automation and opens a form on it; the form then reports its drafts and
 * test requests back into the fixture's lists. Credentials and the Reddit flag are shared beyond
 * one test, so they are set at the start and reset at the end.
 */
#include "ActionFormFixture.h"

#include "Automation/AutomationAppConnector.h"
#include "Support/CredentialStore.h"

namespace zavovoz::testing {

ActionFormFixture::ActionFormFixture()
{
    CredentialStore::install(credentials);
    AutomationAppConnector::setRedditConnected(false);
    store.tables = { { contacts, QStringLiteral("Contacts") }, { companies, QStringLiteral("Companies") },
        { log, QStringLiteral("Log") } };
    store.editableFields.insert(contacts,
        { { contactName, QStringLiteral("Name"), SheetColumnType::text },
            { contactEmail, QStringLiteral("Email"), SheetColumnType::email } });
    store.editableFields.insert(companies,
        { { companyName, QStringLiteral("Name"), SheetColumnType::text },
            { companySize, QStringLiteral("Size"), SheetColumnType::number } });
    store.templateFields.insert(contacts,
        { { contactName, QStringLiteral("Name"), SheetColumnType::text },
            { contactEmail, QStringLiteral("Email"), SheetColumnType::email } });
    // Keyed by source and target table, so only the way from Contacts to Companies has a link.
    store.linkFields.insert(qMakePair(contacts, companies),
        { { contactCompany, QStringLiteral("Company"), SheetColumnType::linkedRecord } });
}

ActionFormFixture::~ActionFormFixture()
{
    CredentialStore::install(std::make_shared<InMemoryCredentialStore>());
    AutomationAppConnector::setRedditConnected(false);
}

Automation ActionFormFixture::automationWith(AutomationTriggerKind trigger, const QList<AutomationAction>& steps) const
{
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Automation 1");
    automation.trigger.kind = trigger;
    if (trigger != AutomationTriggerKind::webhookReceived)
        automation.trigger.tableID = contacts;
    automation.actions = steps;
    // The single action repeats the first step; with no steps it keeps its default value.
    if (!steps.isEmpty())
        automation.action = steps.first();
    return automation;
}

AutomationAction ActionFormFixture::step(AutomationActionKind kind)
{
    AutomationAction action = AutomationAction::make();
    action.kind = kind;
    action.isSelected = true;
    return action;
}

std::unique_ptr<ActionFormModel> ActionFormFixture::makeForm(
    const Automation& automation, const std::optional<QUuid>& actionID)
{
    return makeForm(automation, actionID, {});
}

std::unique_ptr<ActionFormModel> ActionFormFixture::makeForm(const Automation& automation,
    const std::optional<QUuid>& actionID, std::function<bool(const AutomationAction&)> canTestAction)
{
    ActionFormHost host;
    host.canTestAction = std::move(canTestAction);
    // The callbacks hold a pointer to the fixture, so a form must not outlive it.
    host.onDraftChange = [this](const AutomationAction& draft) { published.append(draft); };
    host.onTestAction = [this](const AutomationAction& draft) { tested.append(draft); };
    return std::make_unique<ActionFormModel>(store, automation, actionID, std::move(host));
}

} // namespace zavovoz::testing
