// App credentials: the environment over the credential store, the keychain switches, the
// region rule, reads that a dismissed prompt or a refusal blocks until a save works, the
// saves and their rules, the connection tests, and the Secret Service store on this machine.
#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationAppConnectorError.h"
#include "Support/CredentialStore.h"
#include "Support/SecretServiceCredentialStore.h"

#include "AppConnectionFixture.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

using Connector = AutomationAppConnector;
using CredentialStatus = CredentialReadResult::Status;

const QString defaultPostHog = QStringLiteral("posthog.default");

class AppCredentials : public AppConnectionTest { };

TEST_F(AppCredentials, EnvironmentOverridesTheStoreAndOnlyTheDefaultConnectionReadsStoredValues)
{
    // The token is trimmed before it is stored, and the account name joins the connection ID and
    // the value's name with a colon.
    Connector::savePostHogCaptureConnection(u" stored-token ", u"eu");
    EXPECT_EQ(store->storedValue(Connector::postHogService, QStringLiteral("posthog.default:project-token")),
        QStringLiteral("stored-token"));

    setVariable("ZAVOVOZ_POSTHOG_PROJECT_TOKEN", QByteArray(" env-token "));
    // The baseline is taken after the variable is set, so a store query by either of the next two
    // reads would raise the count.
    const int readsBefore = store->readCount();
    EXPECT_EQ(Connector::postHogCredential(Connector::projectTokenName, defaultPostHog), QStringLiteral("env-token"));
    // The project token variable answers for a connection ID other than the default as well.
    EXPECT_TRUE(Connector::postHogProjectToken(u"posthog.other"));
    EXPECT_EQ(store->readCount(), readsBefore); // the variable answers without a store query

    // A variable holding just spaces counts as unset, so the default connection falls back to its
    // stored token and posthog.other has nothing left.
    setVariable("ZAVOVOZ_POSTHOG_PROJECT_TOKEN", QByteArray("   "));
    EXPECT_EQ(
        Connector::postHogCredential(Connector::projectTokenName, defaultPostHog), QStringLiteral("stored-token"));
    EXPECT_FALSE(Connector::postHogProjectToken(u"posthog.other"));
    // The connection ID is compared as given: a leading space already makes it a different
    // connection, which gets no stored value.
    EXPECT_FALSE(Connector::postHogProjectToken(u" posthog.default"));

    Connector::saveQuorvaneAPIKey(u"  q-key\n");
    // A blank connection ID stands for the default one. The saved key has lost both its leading
    // spaces and its newline.
    EXPECT_EQ(Connector::quorvaneAPIKey(u""), QStringLiteral("q-key"));
    EXPECT_EQ(Connector::quorvaneAPIKey(u"quorvane.default"), QStringLiteral("q-key"));
    setVariable("ZAVOVOZ_QUORVANE_API_KEY", QByteArray("from-env"));
    EXPECT_EQ(Connector::quorvaneAPIKey(u"quorvane.default"), QStringLiteral("from-env"));
    // Unlike the PostHog project token, the Quorvane variable does not answer for a second
    // connection; that one stays without a key even while the variable is set.
    EXPECT_EQ(Connector::quorvaneAPIKey(u"quorvane.second"), std::nullopt);
    EXPECT_FALSE(Connector::hasQuorvaneAPIKey(u"quorvane.second"));

    setVariable("ZAVOVOZ_QUORVANE_API_KEY", std::nullopt);
    // The store still holds q-key here, so getting the mock key shows that the mock switch is
    // consulted before stored values.
    setVariable("ZAVOVOZ_QUORVANE_USE_MOCK", QByteArray("1"));
    EXPECT_EQ(Connector::quorvaneAPIKey(u""), Connector::quorvaneMockAPIKey);
    EXPECT_EQ(Connector::quorvaneMockAPIKey.size(), 21);
}

TEST_F(AppCredentials, OnlyTheValueOneSwitchesReadsOffAndSavesStillWork)
{
    for (const char* variable : { "ZAVOVOZ_DISABLE_KEYCHAIN", "ZAVOVOZ_DISABLE_AUTOMATION_KEYCHAIN" }) {
        SCOPED_TRACE(variable);
        // The switch needs the exact value 1; another truthy word such as "true" leaves reads on.
        setVariable(variable, QByteArray("true"));
        EXPECT_FALSE(Connector::isKeychainDisabled());
        setVariable(variable, QByteArray("1"));
        EXPECT_TRUE(Connector::isKeychainDisabled());
        // This save happens while reads are off. The token and the region "us" reach the store,
        // but reads act as if nothing were there, so the region falls back to "eu". Unsetting the
        // variable makes the same token readable without a second save.
        Connector::savePostHogCaptureConnection(u"token", u"us");
        EXPECT_EQ(Connector::postHogCredential(Connector::projectTokenName, defaultPostHog), std::nullopt);
        EXPECT_EQ(Connector::postHogRegion(defaultPostHog), QStringLiteral("eu"));
        // Also keeps this switch from affecting the round for the other variable.
        setVariable(variable, std::nullopt);
        EXPECT_EQ(Connector::postHogCredential(Connector::projectTokenName, defaultPostHog), QStringLiteral("token"));
    }
}

TEST_F(AppCredentials, RegionReadsUsOnlyForUsInAnyCase)
{
    // Values are trimmed and compared without case, and what is not "us" reads as "eu". The last
    // row shows that a non-blank variable is final: "mars" gives "eu" even though "us" is stored,
    // rather than falling through to the store.
    const struct {
        std::optional<QString> stored;
        std::optional<QByteArray> variable;
        const char* expected;
    } cases[] = {
        { std::nullopt, std::nullopt, "eu" },
        { QStringLiteral(" US "), std::nullopt, "us" },
        { QStringLiteral("uS"), std::nullopt, "us" },
        { QStringLiteral("usa"), std::nullopt, "eu" },
        { QStringLiteral("   "), std::nullopt, "eu" },
        { QStringLiteral("eu"), QByteArray("US"), "us" },
        { QStringLiteral("us"), QByteArray("mars"), "eu" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        // The rows share one store and nothing removes a saved region, so the row without a stored
        // value has to come first; placed later, it would read the region of the row before it.
        if (c.stored)
            Connector::savePostHogCredential(*c.stored, Connector::regionName, defaultPostHog);
        setVariable("ZAVOVOZ_POSTHOG_REGION", c.variable);
        EXPECT_EQ(Connector::postHogRegion(defaultPostHog), QLatin1String(c.expected));
    }
}

TEST_F(AppCredentials, ADismissedOrRefusedReadBlocksLaterReadsUntilASaveWorks)
{
    const struct {
        CredentialStatus status;
        bool blocks;
    } cases[] = {
        { CredentialStatus::cancelled, true },
        { CredentialStatus::denied, true },
        { CredentialStatus::unavailable, false },
        { CredentialStatus::notFound, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        // Besides storing a value to read, this save lifts the block left by the previous row.
        // Without it the unavailable row would still be blocked by the denied one.
        Connector::saveQuorvaneAPIKey(u"kept");
        store->setReadOutcome(c.status);
        EXPECT_EQ(Connector::quorvaneAPIKey(u""), std::nullopt);
        // From here the store would answer normally, so a missing key on the next read can come
        // only from the connector's own block.
        store->setReadOutcome(std::nullopt);
        const int reads = store->readCount();
        // After cancelled or denied the key stays hidden and the read count stands still. After
        // unavailable or notFound the next read reaches the store and returns "kept".
        EXPECT_EQ(Connector::quorvaneAPIKey(u"").has_value(), !c.blocks);
        EXPECT_EQ(store->readCount(), c.blocks ? reads : reads + 1); // a blocked read asks nobody
        EXPECT_EQ(Connector::keychainReadsBlocked(), c.blocks);
    }
    Connector::saveQuorvaneAPIKey(u"again");
    EXPECT_FALSE(Connector::keychainReadsBlocked());
    EXPECT_EQ(Connector::quorvaneAPIKey(u""), QStringLiteral("again"));
}

TEST_F(AppCredentials, SavesCheckTheirInputsAndKeepWhatIsAlreadyUsable)
{
    // Turns a save into the kind of its connector error, or nullopt when it succeeds. Another
    // exception type passes through and fails the test.
    const auto failure = [](const auto& save) -> std::optional<AutomationAppConnectorError::Kind> {
        try {
            save();
        } catch (const AutomationAppConnectorError& error) {
            return error.kind();
        }
        return std::nullopt;
    };
    using Kind = AutomationAppConnectorError::Kind;
    EXPECT_EQ(failure([] { Connector::saveQuorvaneAPIKey(u" \n"); }), Kind::missingAPIKey);
    EXPECT_EQ(failure([] { Connector::savePostHogCaptureConnection(u"  ", u"us"); }), Kind::missingAPIKey);
    // The default connection has no key at this point, so a region on its own is refused; the same
    // call succeeds further down once a token is saved.
    EXPECT_EQ(failure([] { Connector::savePostHogRegion(u"us"); }), Kind::missingAPIKey);
    EXPECT_EQ(failure([] { Connector::savePostHogQueryConnection(u"key", u" ", u"us"); }), Kind::missingProjectID);
    // A blank personal key is accepted only if one is already stored, so this check has to run
    // before the first successful query save below.
    EXPECT_EQ(failure([] { Connector::savePostHogQueryConnection(u"", u"42", u"us"); }), Kind::missingAPIKey);

    // A blank region is written as "eu" rather than left out.
    Connector::savePostHogCaptureConnection(u"token", u"  ");
    EXPECT_EQ(
        store->storedValue(Connector::postHogService, QStringLiteral("posthog.default:region")), QStringLiteral("eu"));
    Connector::savePostHogRegion(u" US");
    EXPECT_EQ(Connector::postHogRegion(defaultPostHog), QStringLiteral("us"));

    Connector::savePostHogQueryConnection(u" personal ", u" 42 ", u"eu");
    EXPECT_TRUE(Connector::hasPostHogQueryCredentials(defaultPostHog));
    // A blank key keeps the one already saved; the project and region are replaced.
    Connector::savePostHogQueryConnection(u"", u"77", u"us");
    EXPECT_EQ(Connector::postHogCredential(Connector::personalAPIKeyName, defaultPostHog), QStringLiteral("personal"));
    EXPECT_EQ(Connector::postHogProjectID(defaultPostHog), QStringLiteral("77"));
    EXPECT_EQ(Connector::postHogRegion(defaultPostHog), QStringLiteral("us"));
}

TEST_F(AppCredentials, AStoreThatDoesNotAnswerFailsTheSaveWithASentence)
{
    store->setWriteFailure(CredentialStoreError::unavailable());
    try {
        Connector::saveQuorvaneAPIKey(u"secret-key");
        FAIL() << "the save reported success";
    } catch (const CredentialStoreError& error) {
        EXPECT_EQ(error.kind(), CredentialStoreError::Kind::unavailable);
        // The store's own error is passed on unchanged, and its description becomes the message
        // shown to the user, so it must not contain the key being saved.
        EXPECT_EQ(Connector::quorvaneErrorMessage(error), error.description());
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("No secret store answered")));
        EXPECT_FALSE(error.description().contains(QStringLiteral("secret-key")));
    }
    // A failed write must leave no partial entry behind.
    EXPECT_EQ(store->storedValue(Connector::quorvaneService, Connector::quorvaneAccount), std::nullopt);
}

TEST_F(AppCredentials, ConnectionTestsFollowTheStepsApp)
{
    const auto step
        = [](const char* app, const char* action) { return appStep(QLatin1String(app), QLatin1String(action), {}); };
    EXPECT_FALSE(Connector::hasSavedConnectionForAction(step("posthog", "posthog.track_event")));
    Connector::savePostHogCaptureConnection(u"token", u"eu");
    EXPECT_TRUE(Connector::hasSavedConnectionForAction(step("posthog", "posthog.track_event")));
    // A project token is enough for track_event but not for a PostHog step without an action,
    // although the check on the app alone accepts it.
    EXPECT_FALSE(Connector::hasSavedConnectionForAction(step("posthog", "")));
    EXPECT_TRUE(Connector::hasSavedConnection(u"posthog", u""));
    setVariable("ZAVOVOZ_POSTHOG_PERSONAL_API_KEY", QByteArray("personal"));
    setVariable("ZAVOVOZ_POSTHOG_PROJECT_ID", QByteArray(" 9 "));
    // Fetching events depends on the personal key and the project ID; here both come from
    // variables, with nothing more saved.
    EXPECT_TRUE(Connector::hasSavedConnectionForAction(step("posthog", "posthog.fetch_user_events")));

    EXPECT_FALSE(Connector::hasSavedConnectionForAction(step("reddit", "")));
    Connector::setRedditConnected(true);
    EXPECT_TRUE(Connector::hasSavedConnectionForAction(step("reddit", "")));
    // A blank app ID is treated as Quorvane, so the answer turns from false to true once a
    // Quorvane key is saved. The second step uses " " to show that the ID is trimmed first.
    EXPECT_FALSE(Connector::hasSavedConnectionForAction(step("", "")));
    Connector::saveQuorvaneAPIKey(u"key");
    EXPECT_TRUE(Connector::hasSavedConnectionForAction(step(" ", "")));
    EXPECT_FALSE(Connector::hasSavedConnection(u"elsewhere", u""));
}

// Uses the real store class without the fixture, so its result depends on the machine it runs on.
TEST(SecretServiceStore, WithoutAnAnsweringServiceReadsGiveNothingAndSavesSaySo)
{
    SecretServiceCredentialStore secrets;
    // This read is a probe. A status other than unavailable, including notFound, means a service
    // replied, and the test then stops before it writes anything.
    const CredentialReadResult read
        = secrets.read(QStringLiteral("app.zavovoz.tests"), QStringLiteral("never-saved-account"));
    if (read.status != CredentialReadResult::Status::unavailable)
        GTEST_SKIP() << "a Secret Service answers on this machine; the test leaves the user's keyring alone";
    try {
        secrets.write(QStringLiteral("app.zavovoz.tests"), QStringLiteral("account"), QStringLiteral("value"));
        FAIL() << "a save without a Secret Service reported success";
    } catch (const CredentialStoreError& error) {
        EXPECT_EQ(error.kind(), CredentialStoreError::Kind::unavailable);
        EXPECT_TRUE(error.description().contains(QStringLiteral("Secret Service")));
    }
}

} // namespace
