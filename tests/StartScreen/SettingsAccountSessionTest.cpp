// The account card over the real sign-in and cloud bridge: the identity service and the
// hosted service are fakes on 127.0.0.1.

#include "CloudBridgeFixture.h"

#include "Cloud/ZavovozCloudClerkAuth.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "StartScreen/SettingsAccountSection.h"
#include "Store/Services/ClerkCloudSignIn.h"
#include "Support/InMemoryCredentialStore.h"
#include "TestSupport/FakeIdentityServer.h"

#include <QTest>

namespace zavovoz::testing {
namespace {

class SettingsAccountSessionTest : public CloudBridgeFixture { };

TEST_F(SettingsAccountSessionTest, SigningOutOfAnUnavailableAccountShowsTheSignedOutCard)
{
    ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
    FakeIdentityServer identityService;
    identityService.signInDirectly();
    const QString bundle = QStringLiteral("app.zavovoz.Test");
    auto credentials = std::make_shared<InMemoryCredentialStore>();
    credentials->write(
        bundle, cloud::ClerkIdentityClient::clientTokenAccount(), FakeIdentityServer::issuedClientToken());
    cloud::ZavovozCloudClerkAuth::Options options;
    options.identityBaseURL = identityService.baseURL();
    options.credentials = credentials;
    options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    options.clock = std::make_shared<ManualCloudWaitClock>();
    auto auth = std::make_shared<cloud::ZavovozCloudClerkAuth>(options);
    auth->configure(
        { { { QStringLiteral("ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY"), QStringLiteral("pk_test") } } }, { {}, bundle });
    ASSERT_TRUE(waitUntil([&] { return auth->hasAuthenticatedSession(); }, 10000));
    ZavovozCloudBridge::Options bridge = bridgeOptions();
    bridge.client.tokens = auth;
    store = StoreBuilder(*repository, identity)
                .signIn(std::make_shared<ClerkCloudSignIn>(auth))
                .cloudBridge(ZavovozCloudBridge::factory(bridge))
                .build();

    // The service refuses the session after this run already started the identity client
    // afresh once, so the session stays and no account comes.
    identity.didAttemptStaleSessionReset = true;
    server.refuse("GET", QStringLiteral("/api/v1/bootstrap"), 401, QStringLiteral("unauthorized"),
        QStringLiteral("Sign in again."));
    store->cloudBridge().refreshCloudAccount();
    ASSERT_TRUE(waitUntil([&] { return identity.hasLoadedInitialCloudData() && accountRefreshSettled(); }, 10000));

    SettingsAccountSection card(*store);
    card.show();
    const auto title = [&] {
        auto* label = card.findChild<SheetLabel*>(QStringLiteral("settings-message-title"));
        return label ? label->text() : QString();
    };
    EXPECT_EQ(title(), QStringLiteral("Cloud account unavailable"));

    QTest::mouseClick(card.findChild<SheetButton*>(QStringLiteral("settings-sign-out-button")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !identityService.signedIn() && !auth->hasAuthenticatedSession(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("You're not signed in"); }, 10000))
        << title().toStdString();
    EXPECT_NE(card.findChild<SheetButton*>(QStringLiteral("settings-sign-in-button")), nullptr);
    EXPECT_EQ(card.findChild<SheetButton*>(QStringLiteral("settings-sign-out-button")), nullptr);
    store.reset();
}

} // namespace
} // namespace zavovoz::testing
