// The action form's state without its drawing: the values a form starts with, the draft it
// hands over per kind, when it hands it over, kind switches, the target table rule and the
// background connection status that must not land on another selection.
#include "ActionFormFixture.h"

#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "TestSupport/QueuedWork.h"

#include <QTest>
#include <QThreadPool>

namespace zavovoz::testing {
namespace {

using Kind = AutomationActionKind;
using Trigger = AutomationTriggerKind;

// Adds just one helper to the fixture; the project, the forms and the lists of published drafts
// come from the base class.
class ActionFormModelTest : public ActionFormFixture {
protected:
    // An earlier HTTP step whose response a new step can use.
    AutomationAction earlierRequest()
    {
        // The address matters: an earlier step has to be configured before its output is offered
        // to later ones.
        AutomationAction request = step(Kind::httpRequest);
        request.valueTemplate = QStringLiteral("https://example.test/a");
        return request;
    }
};

TEST_F(ActionFormModelTest, InitialValuesFollowTheStepTheTriggerAndEarlierSteps)
{
    const AutomationAction first = earlierRequest();
    AutomationAction second = earlierRequest();
    // Of the two earlier steps the second one's output is expected as the default, so the nearest
    // step before the new one wins, not the first.
    const QString lastToken = AutomationTemplateRenderer::stepOutputToken(second.id);

    struct Case {
        const char* name;
        Trigger trigger;
        std::optional<AutomationAction> edited; // absent: a new step
        bool withEarlierSteps;
        Kind kind;
        bool hasChosenKind;
        QString valueTemplate;
        std::optional<QUuid> targetTableID;
    };
    // Made without the fixture's helper, because that helper marks its steps as selected. An
    // unselected step without settings is treated like a new one, while the address given to its
    // copy below is enough to count as a chosen kind.
    AutomationAction unselected = AutomationAction::make();
    unselected.kind = Kind::httpRequest;
    AutomationAction configuredUnselected = unselected;
    configuredUnselected.valueTemplate = QStringLiteral("https://example.test");
    AutomationAction createWithTemplate = step(Kind::createRecord);
    createWithTemplate.valueTemplate = QStringLiteral("left over");
    AutomationAction appWithTemplate = step(Kind::app);
    appWithTemplate.valueTemplate = QStringLiteral("left over");
    AutomationAction updateElsewhere = step(Kind::updateField);
    // Saved with a table other than the trigger's, to show that the form fills in the trigger's
    // table as a default and does not overwrite a stored one. The same case has earlier steps, yet
    // its empty template stays empty, since the step already exists.
    updateElsewhere.targetTableID = companies;
    updateElsewhere.targetFieldID = companySize;
    AutomationAction notify = step(Kind::showNotification);
    notify.targetTableID = companies;

    const QList<Case> cases = {
        { "new step after a webhook", Trigger::webhookReceived, std::nullopt, false, Kind::createRecord, false, {},
            std::nullopt },
        { "new step on a table", Trigger::recordCreated, std::nullopt, false, Kind::updateField, false, {}, contacts },
        { "new step after steps with outputs", Trigger::recordUpdated, std::nullopt, true, Kind::updateField, false,
            lastToken, contacts },
        { "saved unselected step without configuration", Trigger::recordCreated, unselected, false, Kind::updateField,
            false, {}, contacts },
        { "saved unselected step with configuration", Trigger::recordCreated, configuredUnselected, false,
            Kind::httpRequest, true, QStringLiteral("https://example.test"), std::nullopt },
        { "create record loses its template", Trigger::recordCreated, createWithTemplate, false, Kind::createRecord,
            true, {}, contacts },
        { "app loses its template", Trigger::recordCreated, appWithTemplate, false, Kind::app, true, {}, std::nullopt },
        { "update field keeps its own table", Trigger::recordCreated, updateElsewhere, true, Kind::updateField, true,
            {}, companies },
        { "a notification has no target table", Trigger::recordCreated, notify, false, Kind::showNotification, true, {},
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<AutomationAction> steps;
        if (c.withEarlierSteps)
            steps = { first, second };
        // Appended last, so the other steps come before the edited one and count as earlier.
        if (c.edited)
            steps.append(*c.edited);
        const Automation automation = automationWith(c.trigger, steps);
        // Without an id the form starts a new step after the existing ones; with an id it edits
        // the stored step.
        const auto form = makeForm(automation, c.edited ? std::optional<QUuid>(c.edited->id) : std::nullopt);
        const ActionFormState& s = form->state();
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.hasChosenKind, c.hasChosenKind);
        EXPECT_EQ(s.valueTemplate, c.valueTemplate);
        EXPECT_EQ(s.targetTableID, c.targetTableID);
        // Every kind gets the company search resolved, and one blank mapping when it has none.
        EXPECT_EQ(s.appID, QStringLiteral("quorvane"));
        EXPECT_EQ(s.appActionID, QStringLiteral("quorvane.companySearch"));
        EXPECT_EQ(s.appConnectionID, QStringLiteral("quorvane.default"));
        EXPECT_EQ(s.appConnectionStatusKey, QStringLiteral("quorvane|quorvane.companySearch|quorvane.default"));
        EXPECT_EQ(s.appInputValues.value(QStringLiteral("searchMode")), QStringLiteral("single"));
        ASSERT_EQ(s.createRecordMappings.size(), 1);
        EXPECT_FALSE(s.createRecordMappings.first().targetFieldID);
        EXPECT_EQ(s.aiModelID, QStringLiteral("local-gemma"));
    }
}

TEST_F(ActionFormModelTest, TheStartingTemplateOfANewStep)
{
    AutomationAction earlier = earlierRequest();
    const QString token = AutomationTemplateRenderer::stepOutputToken(earlier.id);
    // Stands for a step that already exists. The last case passes it together with an earlier
    // output and still expects an empty template, so the default is meant for new steps alone.
    const QUuid id = QUuid::createUuid();
    struct Case {
        Kind kind;
        QString stored;
        std::optional<QUuid> actionID;
        bool withEarlier;
        QString expected;
    };
    // Update field and use AI take the earlier output as a default, and a template of three spaces
    // counts as empty for them. The other two kinds listed have no default, so even a single space
    // is returned as it was stored.
    const QList<Case> cases = {
        { Kind::useAI, {}, std::nullopt, true, token },
        { Kind::useAI, QStringLiteral("   "), std::nullopt, true, token },
        { Kind::updateField, {}, std::nullopt, false, {} },
        { Kind::httpRequest, {}, std::nullopt, true, {} },
        { Kind::showNotification, QStringLiteral(" "), std::nullopt, true, QStringLiteral(" ") },
        { Kind::useAI, QStringLiteral(" Summarise "), std::nullopt, true, QStringLiteral(" Summarise ") },
        { Kind::updateField, {}, id, true, {} },
    };
    for (const Case& c : cases) {
        AutomationAction edited = step(c.kind);
        edited.valueTemplate = c.stored;
        // The options come from the real lookup, asked for the steps before the edited one, so the
        // test also covers that the earlier request qualifies as a source.
        const QList<AutomationActionOutputOption> outputs = c.withEarlier
            ? StoreAutomations::configuredActions(
                automationWith(Trigger::recordCreated, { earlier, edited }), edited.id)
            : QList<AutomationActionOutputOption>();
        EXPECT_EQ(ActionFormModel::actionOutputToken(edited, c.kind, c.actionID, outputs), c.expected)
            << rawValue(c.kind).toStdString() << " '" << c.stored.toStdString() << "'";
    }
}

TEST_F(ActionFormModelTest, TheDraftCarriesOnlyTheSettingsOfItsKind)
{
    // Fills in the HTTP settings, and the update below adds targets, a mapping and app values.
    // With everything present in the state, a setting missing from a draft can only have been left
    // out because of the kind.
    AutomationAction full = step(Kind::httpRequest);
    full.valueTemplate = QStringLiteral("https://example.test");
    full.httpMethod = AutomationHTTPMethod::post;
    full.httpHeaders = { { QUuid::createUuid(), QStringLiteral("Accept"), QStringLiteral("json") } };
    full.httpQueryParameters = { { QUuid::createUuid(), QStringLiteral("q"), QStringLiteral("1") } };
    full.httpBodyTemplate = QStringLiteral("{}");
    const Automation automation = automationWith(Trigger::recordCreated, { full });
    const auto form = makeForm(automation, full.id);
    form->update([&](ActionFormState& s) {
        s.targetTableID = companies;
        s.targetFieldID = companySize;
        s.targetRecordLinkFieldID = contactCompany;
        s.createRecordMappings.first().targetFieldID = companyName;
        s.appInputValues.insert(QStringLiteral("query"), QStringLiteral("Acme"));
        s.aiModelID = QStringLiteral("other-model");
    });

    // Each flag stands for a group of settings that is either carried by the draft of that kind or
    // left at its default.
    struct Case {
        Kind kind;
        bool targets, template_, http, app, mappings;
    };
    const QList<Case> cases = {
        { Kind::updateField, true, true, false, false, false },
        { Kind::createRecord, true, false, false, false, true },
        { Kind::app, false, false, false, true, false },
        { Kind::httpRequest, false, true, true, false, false },
        { Kind::browseWeb, false, true, false, false, false },
        { Kind::useAI, false, true, false, false, false },
        { Kind::showNotification, false, true, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        // Sets the kind directly, without the step that applies defaults, so the other settings in
        // the state stay exactly as they were filled in above.
        form->update([&](ActionFormState& s) { s.kind = c.kind; });
        const AutomationAction draft = form->draftAction();
        EXPECT_EQ(draft.id, full.id);
        EXPECT_EQ(draft.kind, c.kind);
        EXPECT_TRUE(draft.isSelected);
        // The state was given another model above, yet the draft carries this one for each kind in
        // the table, use AI included.
        EXPECT_EQ(draft.aiModelID, QStringLiteral("local-gemma"));
        EXPECT_EQ(draft.targetTableID.has_value(), c.targets);
        // Create record has a target table as well, but it names its fields in the mappings, so
        // the single target field belongs to update field alone.
        EXPECT_EQ(draft.targetFieldID.has_value(), c.targets && c.kind == Kind::updateField);
        // Companies is another table than the trigger's, so the link field goes with the field.
        EXPECT_EQ(draft.targetRecordLinkFieldID.has_value(), c.kind == Kind::updateField);
        EXPECT_EQ(draft.valueTemplate.isEmpty(), !c.template_);
        // For the other kinds the method falls back to GET, although the state still holds POST.
        EXPECT_EQ(draft.httpMethod, c.http ? AutomationHTTPMethod::post : AutomationHTTPMethod::get);
        EXPECT_EQ(draft.httpHeaders.size(), c.http ? 1 : 0);
        EXPECT_EQ(draft.httpQueryParameters.size(), c.http ? 1 : 0);
        EXPECT_EQ(draft.httpBodyTemplate.isEmpty(), !c.http);
        EXPECT_EQ(draft.appID.isEmpty(), !c.app);
        EXPECT_EQ(draft.appInputValues.value(QStringLiteral("query")), c.app ? QStringLiteral("Acme") : QString());
        EXPECT_EQ(draft.createRecordMappings.size(), c.mappings ? 1 : 0);
    }

    // A target on the trigger's own table needs no link field, though the state keeps one.
    form->update([&](ActionFormState& s) {
        s.kind = Kind::updateField;
        s.targetTableID = contacts;
        s.targetFieldID = contactEmail;
    });
    EXPECT_FALSE(form->needsTargetRecordLink());
    EXPECT_FALSE(form->draftAction().targetRecordLinkFieldID);
    // Only the draft drops the link field. Because the state keeps it, going back to a table that
    // needs the link does not lose the earlier choice.
    EXPECT_EQ(form->state().targetRecordLinkFieldID, contactCompany);
}

TEST_F(ActionFormModelTest, ANewStepPublishesNothingUntilAKindIsChosenThenEachRealChangeOnce)
{
    // A webhook's new step starts with create record preset but not chosen, and a preset kind
    // alone must not publish a draft.
    const Automation automation = automationWith(Trigger::webhookReceived, {});
    const auto form = makeForm(automation, std::nullopt);
    form->appear();
    // Changes the state although nothing is published yet; the text turns up in the first draft
    // after the choice.
    form->update([](ActionFormState& s) { s.valueTemplate = QStringLiteral("typed before choosing"); });
    EXPECT_TRUE(published.isEmpty());
    ASSERT_EQ(form->state().createRecordMappings.size(), 1);

    form->chooseKind(Kind::showNotification);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.last().kind, Kind::showNotification);
    // The step's id is fixed in the state before it is first published, so later drafts replace
    // the same step and do not add new ones.
    EXPECT_EQ(published.last().id, form->state().draftActionID);
    EXPECT_EQ(published.last().valueTemplate, QStringLiteral("typed before choosing"));
    EXPECT_EQ(store.notificationRequests, 1);

    // Settings the draft does not carry, credentials and drawing flags publish nothing.
    form->update([](ActionFormState& s) {
        s.quorvaneAPIKey = QStringLiteral("secret");
        s.postHogPersonalAPIKey = QStringLiteral("secret");
        s.httpBodyTemplate = QStringLiteral("{}");
        s.isTestResponseHeaderHovered = true;
    });
    // Writes the value that is already there. The draft comes out equal to the last one published,
    // so the count must stay at one.
    form->update([](ActionFormState& s) { s.valueTemplate = QStringLiteral("typed before choosing"); });
    EXPECT_EQ(published.size(), 1);

    form->update([](ActionFormState& s) { s.valueTemplate = QStringLiteral("Hello"); });
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.last().valueTemplate, QStringLiteral("Hello"));
    EXPECT_TRUE(form->state().hasChosenKind);
}

TEST_F(ActionFormModelTest, OpeningASelectedStepPublishesItsDraftWhichMayDifferFromTheStoredStep)
{
    // Stored without mappings and with a template that create record does not use. The form adds a
    // blank mapping and drops the template, so its first draft differs from the stored step even
    // though the user has changed nothing.
    AutomationAction create = step(Kind::createRecord);
    create.targetTableID = companies;
    create.valueTemplate = QStringLiteral("stale");
    AutomationAction app = step(Kind::app);
    for (const AutomationAction& stored : { create, app }) {
        published.clear();
        const auto form = makeForm(automationWith(Trigger::recordCreated, { stored }), stored.id);
        // A selected step counts as chosen from the start, so showing the form is enough to
        // publish; a new step would wait for a choice.
        form->appear();
        ASSERT_EQ(published.size(), 1);
        const AutomationAction& draft = published.first();
        EXPECT_NE(draft, stored);
        EXPECT_TRUE(draft.valueTemplate.isEmpty());
        if (stored.kind == Kind::createRecord) {
            ASSERT_EQ(draft.createRecordMappings.size(), 1);
            EXPECT_FALSE(draft.createRecordMappings.first().targetFieldID);
        } else {
            EXPECT_EQ(draft.appID, QStringLiteral("quorvane"));
            EXPECT_EQ(draft.appConnectionID, QStringLiteral("quorvane.default"));
        }
    }

    // An id the automation does not hold edits a fresh step under that id.
    published.clear();
    const QUuid unknown = QUuid::createUuid();
    const auto form = makeForm(automationWith(Trigger::recordCreated, { create }), unknown);
    form->appear();
    // The fresh step under an unknown id is not taken for a chosen one, even though the automation
    // has another, selected step.
    EXPECT_TRUE(published.isEmpty());
    form->chooseKind(Kind::useAI);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().id, unknown);
}

TEST_F(ActionFormModelTest, SwitchingKindsAwayAndBackKeepsTheOtherKindsSettings)
{
    AutomationAction request = earlierRequest();
    request.httpHeaders = { { QUuid::createUuid(), QStringLiteral("Accept"), QStringLiteral("json") } };
    request.httpBodyTemplate = QStringLiteral("{}");
    const auto form = makeForm(automationWith(Trigger::recordCreated, { request }), request.id);
    form->appear();
    // Discards the draft published on opening, so the counts below refer to the two switches.
    published.clear();

    form->applyKind(Kind::updateField);
    ASSERT_EQ(published.size(), 1);
    // The headers and the body are missing from the published draft but not from the form's state,
    // which is what lets the switch back restore them.
    EXPECT_TRUE(published.last().httpHeaders.isEmpty());
    EXPECT_TRUE(published.last().httpBodyTemplate.isEmpty());
    // A step that exists keeps its template on a switch.
    EXPECT_EQ(published.last().valueTemplate, request.valueTemplate);

    form->applyKind(Kind::httpRequest);
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.last().httpHeaders, request.httpHeaders);
    EXPECT_EQ(published.last().httpBodyTemplate, request.httpBodyTemplate);
    // Update field had brought a target table along; going back to the HTTP kind must not leave it
    // in the draft.
    EXPECT_FALSE(published.last().targetTableID);
}

TEST_F(ActionFormModelTest, ApplyingAKind)
{
    const AutomationAction earlier = earlierRequest();
    const QString token = AutomationTemplateRenderer::stepOutputToken(earlier.id);
    struct Case {
        const char* name;
        Kind from;
        QString startTemplate;
        QString appID; // after clearing the app fields
        Kind to;
        QString expectedTemplate;
        QString expectedAppAction;
        QString expectedConnection;
        int notifications;
    };
    // A template is replaced only while it still equals the default. The bare token becomes empty
    // for an HTTP request, whereas the token with "Hi " in front counts as typed text and stays.
    const QList<Case> cases = {
        { "the earlier response token follows the kind", Kind::updateField, token, {}, Kind::useAI, token, {}, {}, 0 },
        { "a default is dropped for a kind without one", Kind::updateField, token, {}, Kind::httpRequest, {}, {}, {},
            0 },
        { "a typed template stays", Kind::updateField, QStringLiteral("Hi ") + token, {}, Kind::httpRequest,
            QStringLiteral("Hi ") + token, {}, {}, 0 },
        { "empty app fields get the company search", Kind::updateField, {}, {}, Kind::app, {},
            QStringLiteral("quorvane.companySearch"), QStringLiteral("quorvane.default"), 0 },
        { "a PostHog app gets its own defaults", Kind::updateField, {}, QStringLiteral("posthog"), Kind::app, {},
            QStringLiteral("posthog.fetch_user_events"), QStringLiteral("posthog.default"), 0 },
        { "becoming a notification asks for permission", Kind::useAI, token, {}, Kind::showNotification, {}, {}, {},
            1 },
        { "staying a notification does not", Kind::showNotification, {}, {}, Kind::showNotification, {}, {}, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so the count of permission requests has to start again from
        // zero.
        store.notificationRequests = 0;
        const auto form = makeForm(automationWith(Trigger::recordCreated, { earlier }), std::nullopt);
        // Clears what the form filled in on opening, as the defaults would otherwise already be
        // there and the case could not show that applying a kind supplies them. The kind is set
        // here without asking for notification permission.
        form->update([&](ActionFormState& s) {
            s.kind = c.from;
            s.valueTemplate = c.startTemplate;
            s.appID = c.appID;
            s.appActionID.clear();
            s.appConnectionID.clear();
            s.appInputValues = { { QStringLiteral("kept"), QStringLiteral("yes") } };
            s.createRecordMappings.clear();
        });
        form->applyKind(c.to);
        const ActionFormState& s = form->state();
        EXPECT_EQ(s.valueTemplate, c.expectedTemplate);
        EXPECT_EQ(store.notificationRequests, c.notifications);
        if (c.to == Kind::app) {
            EXPECT_EQ(s.appID, c.appID.isEmpty() ? QStringLiteral("quorvane") : c.appID);
            EXPECT_EQ(s.appActionID, c.expectedAppAction);
            EXPECT_EQ(s.appConnectionID, c.expectedConnection);
            EXPECT_EQ(s.appInputValues.value(QStringLiteral("kept")), QStringLiteral("yes"));
            // Defaults are merged in beside the input that was already there: "kept" survives, and
            // at least one more entry joins it.
            EXPECT_GT(s.appInputValues.size(), 1);
            EXPECT_EQ(s.appConnectionStatusKey, form->currentAppConnectionStatusKey());
        }
        // None of the kinds switched to in the table has a target table or mappings, so the table
        // must be gone and the cleared mappings must stay empty.
        EXPECT_FALSE(s.targetTableID);
        EXPECT_TRUE(s.createRecordMappings.isEmpty());
    }

    // Create record adds one blank mapping when there is none, and none to existing ones.
    const auto form = makeForm(automationWith(Trigger::recordCreated, {}), std::nullopt);
    form->update([](ActionFormState& s) { s.createRecordMappings.clear(); });
    form->applyKind(Kind::createRecord);
    EXPECT_EQ(form->state().createRecordMappings.size(), 1);
    // Leaves create record and comes back, to show that the blank mapping from the first time is
    // found again and no second one is added.
    form->applyKind(Kind::updateField);
    form->applyKind(Kind::createRecord);
    EXPECT_EQ(form->state().createRecordMappings.size(), 1);
}

TEST_F(ActionFormModelTest, OfferedKindsKeepTheCurrentKindFirst)
{
    const QList<Kind> normal
        = { Kind::updateField, Kind::createRecord, Kind::app, Kind::httpRequest, Kind::useAI, Kind::showNotification };
    const QList<Kind> webhook = { Kind::createRecord, Kind::updateField, Kind::showNotification, Kind::useAI };
    struct Case {
        Trigger trigger;
        Kind current;
        QList<Kind> expected;
    };
    // A kind outside the trigger's list is put in front of it, so that a stored step can still
    // show its own kind. A kind already in the list is not moved: use AI stays fourth after a
    // webhook.
    const QList<Case> cases = {
        { Trigger::recordCreated, Kind::updateField, normal },
        { Trigger::recordCreated, Kind::browseWeb, QList<Kind> { Kind::browseWeb } + normal },
        { Trigger::webhookReceived, Kind::useAI, webhook },
        { Trigger::webhookReceived, Kind::httpRequest, QList<Kind> { Kind::httpRequest } + webhook },
    };
    for (const Case& c : cases) {
        const AutomationAction current = step(c.current);
        const auto form = makeForm(automationWith(c.trigger, { current }), current.id);
        EXPECT_EQ(form->availableActionKinds(), c.expected) << rawValue(c.current).toStdString();
    }
    EXPECT_EQ(ActionFormModel::kindChoice(Kind::httpRequest).subtitle, QStringLiteral("Input in, HTTP response out"));
}

TEST_F(ActionFormModelTest, ChoosingATargetTableDropsTargetsItDoesNotOffer)
{
    const auto form = makeForm(automationWith(Trigger::recordCreated, { step(Kind::updateField) }), std::nullopt);
    const QUuid mappingID = QUuid::createUuid();
    form->update([&](ActionFormState& s) {
        s.targetTableID = companies;
        s.targetFieldID = companySize;
        s.targetRecordLinkFieldID = contactCompany;
        // The first mapping points at a field of Companies, the second at a field of Contacts,
        // which Companies does not offer.
        s.createRecordMappings = { { mappingID, companySize, QStringLiteral("10") },
            { QUuid::createUuid(), contactEmail, QStringLiteral("a@b") } };
    });
    // Companies is already the selected table, but choosing it again still checks the targets: the
    // field, the link and the first mapping fit and stay, while the second mapping loses its
    // field.
    form->selectTargetTable(companies);
    EXPECT_EQ(form->state().targetFieldID, companySize);
    EXPECT_EQ(form->state().targetRecordLinkFieldID, contactCompany);
    EXPECT_EQ(form->state().createRecordMappings.at(0).targetFieldID, companySize);
    EXPECT_FALSE(form->state().createRecordMappings.at(1).targetFieldID);

    // Without a table no target can be valid, so the references are cleared. The mapping rows keep
    // their ids and texts, so what was typed is not lost.
    form->selectTargetTable(std::nullopt);
    const ActionFormState& s = form->state();
    EXPECT_FALSE(s.targetTableID);
    EXPECT_FALSE(s.targetFieldID);
    EXPECT_FALSE(s.targetRecordLinkFieldID);
    ASSERT_EQ(s.createRecordMappings.size(), 2);
    EXPECT_EQ(s.createRecordMappings.at(0).id, mappingID);
    EXPECT_EQ(s.createRecordMappings.at(0).valueTemplate, QStringLiteral("10"));
    EXPECT_FALSE(s.createRecordMappings.at(0).targetFieldID);

    // An existing step's form has no default template even after earlier steps.
    const AutomationAction earlier = earlierRequest();
    const AutomationAction edited = step(Kind::httpRequest);
    const auto existing = makeForm(automationWith(Trigger::recordCreated, { earlier, edited }), edited.id);
    // Asked for a kind that would offer the earlier output to a new step, so the empty result is
    // due to the step already existing.
    EXPECT_TRUE(existing->defaultValueTemplate(Kind::updateField).isEmpty());
}

TEST_F(ActionFormModelTest, ConnectionKeysSavedConnectionsAndMergedInputs)
{
    // The parts are trimmed and joined with bars. An empty action leaves two bars side by side, as
    // in "reddit||main", whereas a blank app is replaced by the company search app.
    EXPECT_EQ(ActionFormModel::makeAppConnectionStatusKey(u" reddit ", u"", u" main "), QStringLiteral("reddit||main"));
    EXPECT_EQ(ActionFormModel::makeAppConnectionStatusKey(u"  ", u"a", u"b"), QStringLiteral("quorvane|a|b"));
    // On a shared key the second map wins: "b" is 2 in the first and 3 in the second, and the
    // result holds 3.
    EXPECT_EQ(ActionFormModel::mergedInputValues({ { "a", "1" }, { "b", "2" } }, { { "b", "3" }, { "c", "4" } }),
        (QMap<QString, QString> { { "a", "1" }, { "b", "3" }, { "c", "4" } }));

    AutomationAppConnector::saveQuorvaneAPIKey(u"key");
    AutomationAppConnector::savePostHogCaptureConnection(u"token", u"eu");
    struct Case {
        const char* app;
        const char* action;
        bool expected;
    };
    const QList<Case> cases = {
        { "  ", "", true }, // blank counts as the company search app
        { "quorvane", "quorvane.companySearch", true },
        { "posthog", "posthog.track_event", true }, // the project token decides
        { "posthog", " posthog.fetch_user_events ", true }, // not the fetch request: the token decides
        { "posthog", "posthog.fetch_user_events", false }, // needs the query credentials
        { "reddit", "reddit.search_posts", false },
        { "elsewhere", "x", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActionFormModel::hasSavedAppConnection(QString::fromUtf8(c.app), QString::fromUtf8(c.action), {}),
            c.expected)
            << c.app << " " << c.action;
    }
    // Set after the table has run, because one of its cases expects Reddit to have no saved
    // connection.
    AutomationAppConnector::setRedditConnected(true);
    EXPECT_TRUE(ActionFormModel::hasSavedAppConnection(QStringLiteral("reddit"), {}, {}));
}

TEST_F(ActionFormModelTest, ARedditStatusSetsTheConnectionFlags)
{
    struct Case {
        bool connected;
        std::optional<QStringList> scopes;
        bool needsReconnect;
        bool isConnected;
    };
    // A usable connection needs all three scopes, in whatever order they come. A missing scope or
    // an unknown list asks for a reconnect, while an account that is not connected at all asks for
    // none, even with the full list.
    const QList<Case> cases = {
        { true, QStringList { "identity", "read" }, true, false },
        { true, QStringList { "read", "mysubreddits", "identity" }, false, true },
        { true, std::nullopt, true, false },
        { false, QStringList { "identity", "read", "mysubreddits" }, false, false },
    };
    for (const Case& c : cases) {
        AutomationAction reddit = step(Kind::app);
        reddit.appID = QStringLiteral("reddit");
        const auto form = makeForm(automationWith(Trigger::recordCreated, { reddit }), reddit.id);
        // Leaves old messages and another selection's key behind, so the checks show that applying
        // a status clears both messages and decides readiness whatever key was there before.
        form->update([](ActionFormState& s) {
            s.redditConnectionMessage = QStringLiteral("old");
            s.postHogConnectionMessage = QStringLiteral("old");
            s.appConnectionStatusKey = QStringLiteral("other");
        });
        form->applyRedditConnectionStatus(c.connected, QStringLiteral("ada"), c.scopes);
        const ActionFormState& s = form->state();
        EXPECT_EQ(s.redditNeedsReconnect, c.needsReconnect);
        EXPECT_EQ(s.appConnectionIsConnected, c.isConnected);
        // The connection editor opens together with the need to reconnect and stays closed
        // otherwise, also for an account that is not connected.
        EXPECT_EQ(s.isEditingAppConnection, c.needsReconnect);
        EXPECT_EQ(form->isAppConnectionReady(), c.isConnected);
        EXPECT_EQ(s.redditUsername, QStringLiteral("ada"));
        EXPECT_FALSE(s.redditConnectionMessage);
        EXPECT_FALSE(s.postHogConnectionMessage);
    }
}

TEST_F(ActionFormModelTest, ALateRedditAnswerLeavesTheConnectionOfTheNewSelectionAlone)
{
    AutomationAction reddit = step(Kind::app);
    reddit.appID = QStringLiteral("reddit");
    const auto form = makeForm(automationWith(Trigger::recordCreated, { reddit }), reddit.id);
    form->appear();
    // The scripted store keeps the requests open until the test answers them by index, which lets
    // the answers arrive in the wrong order.
    ASSERT_EQ(store.redditAnswers.size(), 1);
    EXPECT_FALSE(form->isAppConnectionReady());
    EXPECT_TRUE(form->showsAppConnectionSetup());
    EXPECT_FALSE(form->showsTestFooter());

    // Another connection is picked before the first answer; its own answer comes first.
    form->update([](ActionFormState& s) { s.appConnectionID = QStringLiteral("reddit.second"); });
    ASSERT_EQ(store.redditAnswers.size(), 2);
    // Index 1 is the request of the newer selection, answered here with no status at all. The
    // event loop has to run afterwards, since the answer reaches the form through queued work.
    store.answerReddit(1, std::nullopt);
    QCoreApplication::processEvents();
    // The action in the middle was never set by the test; the form filled it in as the default for
    // Reddit.
    const QString secondKey = QStringLiteral("reddit|reddit.search_posts|reddit.second");
    EXPECT_EQ(form->state().appConnectionStatusKey, secondKey);
    EXPECT_FALSE(form->state().appConnectionIsConnected);

    cloud::ZavovozCloudRedditStatus status;
    status.connected = true;
    status.redditUsername = QStringLiteral("ada");
    status.scopes = QStringList { QStringLiteral("identity"), QStringLiteral("read"), QStringLiteral("mysubreddits") };
    // This answers the first request, whose connection is no longer selected. What it says about
    // the account, the user name and the scopes, is still taken over, but the connected flag and
    // the key keep describing the newer selection.
    store.answerReddit(0, status);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->state().redditUsername, QStringLiteral("ada"));
    EXPECT_FALSE(form->state().redditNeedsReconnect);
    EXPECT_EQ(form->state().appConnectionStatusKey, secondKey);
    EXPECT_FALSE(form->state().appConnectionIsConnected);
    EXPECT_FALSE(form->isAppConnectionReady());

    // Moving on to the company search with a saved key: its check runs off the main thread.
    AutomationAppConnector::saveQuorvaneAPIKey(u"key");
    form->update([](ActionFormState& s) {
        s.appID = QStringLiteral("quorvane");
        s.appActionID = QStringLiteral("quorvane.companySearch");
        s.appConnectionID = QStringLiteral("quorvane.default");
    });
    // The selection is no longer a Reddit one, so the change must not ask for a Reddit status a
    // third time.
    EXPECT_EQ(store.redditAnswers.size(), 2);
    // The result comes back from another thread, so the test keeps events running, for at most
    // five seconds, until the form is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isAppConnectionReady(); }, 5000));
    EXPECT_TRUE(form->showsTestFooter());
}

TEST_F(ActionFormModelTest, AnAnswerForAnOlderSelectionIsDropped)
{
    // A key saved only for the company search's default connection: the first selection's
    // answer (true) arrives after the person picked a connection that has no key.
    AutomationAppConnector::saveQuorvaneAPIKey(u"key");
    // Has no app settings of its own; the form fills in the company search and its default
    // connection, the one the saved key belongs to.
    AutomationAction app = step(Kind::app);
    const auto form = makeForm(automationWith(Trigger::recordCreated, { app }), app.id);
    form->appear();
    // Follows without running any events, so the first check's answer cannot have reached the form
    // before the selection changes.
    form->update([](ActionFormState& s) { s.appConnectionID = QStringLiteral("quorvane.other"); });
    // Both selections' checks run on the pool; once it is idle, their answers wait only here.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    // Must come after the pool is idle. Run earlier, it could miss an answer still being worked
    // out, and the checks below would pass without the late answer ever having been delivered.
    ASSERT_TRUE(runQueuedWork());
    EXPECT_EQ(form->state().appConnectionStatusKey, QStringLiteral("quorvane|quorvane.companySearch|quorvane.other"));
    EXPECT_FALSE(form->state().appConnectionIsConnected);
    EXPECT_FALSE(form->isAppConnectionReady());

    // Non-app kinds load nothing and are always ready.
    const auto notify = makeForm(automationWith(Trigger::recordCreated, {}), std::nullopt);
    // Despite the variable's name, this new step on a table starts as update field, a kind that
    // needs no connection.
    notify->appear();
    EXPECT_TRUE(notify->isAppConnectionReady());
    EXPECT_TRUE(store.redditAnswers.isEmpty());
}

TEST_F(ActionFormModelTest, TestsOpenTheResponseSectionAndReportsSetIt)
{
    const AutomationAction notify = step(Kind::showNotification);
    const auto form = makeForm(automationWith(Trigger::recordCreated, { notify }), notify.id);
    form->appear();
    EXPECT_FALSE(form->state().isTestResponseExpanded);
    form->setTesting(true);
    EXPECT_TRUE(form->state().isTestResponseExpanded);
    // Closes the section by hand while the test is still running. The end of the test must not
    // open it again, so the closed state is expected to hold.
    form->toggleTestResponseExpanded();
    form->setTesting(false);
    EXPECT_FALSE(form->state().isTestResponseExpanded);
    AutomationActionTestReport report;
    report.id = QUuid::createUuid();
    report.status = AutomationActionTestStatus::failed;
    // A new report opens the section even though it was closed by hand a moment ago, so a result
    // is not missed.
    form->setTestReport(report);
    EXPECT_TRUE(form->state().isTestResponseExpanded);
    EXPECT_EQ(form->testStatusWord(), QStringLiteral("Failed"));
    EXPECT_EQ(form->testStatusTone(), ActionFormModel::TestStatusTone::failure);
    // Taking the report away closes the section and brings back the wording used before a first
    // run.
    form->setTestReport(std::nullopt);
    EXPECT_FALSE(form->state().isTestResponseExpanded);
    EXPECT_EQ(form->testStatusWord(), QStringLiteral("Not run"));
}

} // namespace
} // namespace zavovoz::testing
