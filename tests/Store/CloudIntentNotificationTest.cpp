// What the local cloud side posts for a cloud-refresh link: the notification its intent names,
// with the store as object, or the sign-in request when no one is signed in.

#include "StoreFixture.h"

#include "EventLoopWait.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/ZavovozNotificationCenter.h"

namespace zavovoz::testing {
namespace {

using CloudIntentNotificationTest = StoreFixture;

struct Posted {
    QString name;
    QObject* object = nullptr;
};

TEST_F(CloudIntentNotificationTest, ARefreshLinkPostsTheNotificationItsIntentNames)
{
    struct Case {
        const char* link;
        std::optional<QString> expected;
    };
    const QString settings = ZavovozNotificationCenter::showSettingsPageNotification();
    const QString share = ZavovozNotificationCenter::resumeActiveProjectShareNotification();
    const Case cases[] = {
        { "zavovoz://cloud-refresh?next=migrate-library", settings },
        { "zavovoz://cloud-refresh?next=share-active-project", share },
        { "zavovoz://cloud-refresh?next=accept-invitation", std::nullopt },
        { "zavovoz://cloud-refresh?next=Migrate-Library", std::nullopt },
        { "zavovoz://cloud-refresh", std::nullopt },
    };
    EXPECT_EQ(settings, QStringLiteral("ZavovozShowSettingsPage"));
    EXPECT_EQ(share, QStringLiteral("ZavovozResumeActiveProjectShare"));
    signIn->signedIn = true;
    QList<Posted> posted;
    QObject observer;
    QObject::connect(&ZavovozNotificationCenter::defaultCenter(), &ZavovozNotificationCenter::posted, &observer,
        [&](const QString& name, QObject* object) {
            posted.append({ name, object });
        });
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.link);
        posted.clear();
        store->cloudBridge().handleCloudRefreshLink(QUrl(QString::fromLatin1(testCase.link)));
        // The intent is acted on after the link's own event.
        EXPECT_TRUE(posted.isEmpty());
        runEventLoop(20);
        ASSERT_EQ(posted.size(), testCase.expected ? 1 : 0);
        if (testCase.expected) {
            EXPECT_EQ(posted[0].name, *testCase.expected);
            EXPECT_EQ(posted[0].object, store.get());
        }
    }
    EXPECT_FALSE(store->cloudSession().cloudAuthPresentation());

    // Signed out: the sign-in is asked for with the intent, and nothing is posted.
    signIn->signedIn = false;
    posted.clear();
    store->cloudBridge().handleCloudRefreshLink(QUrl(QStringLiteral("zavovoz://cloud-refresh?next=migrate-library")));
    runEventLoop(20);
    EXPECT_TRUE(posted.isEmpty());
    ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->nextIntent, QStringLiteral("migrate-library"));
}

TEST_F(CloudIntentNotificationTest, AnObserverHearsOnlyItsNameAndOnlyWhileItsContextLives)
{
    ZavovozNotificationCenter& center = ZavovozNotificationCenter::defaultCenter();
    QList<QObject*> heard;
    auto context = std::make_unique<QObject>();
    center.addObserver(ZavovozNotificationCenter::showSettingsPageNotification(), context.get(),
        [&](QObject* object) { heard.append(object); });
    center.post(ZavovozNotificationCenter::resumeActiveProjectShareNotification(), store.get());
    center.post(ZavovozNotificationCenter::showSettingsPageNotification(), store.get());
    center.post(ZavovozNotificationCenter::showSettingsPageNotification(), nullptr);
    EXPECT_EQ(heard, QList<QObject*>({ store.get(), nullptr }));
    context.reset();
    center.post(ZavovozNotificationCenter::showSettingsPageNotification(), store.get());
    EXPECT_EQ(heard.size(), 2);
}

} // namespace
} // namespace zavovoz::testing
