// Desktop notifications over a private session bus of the test's own (a dbus-daemon child)
// with a fake notification service on it: a notification reaches the service titled "Zavovoz"
// with its message and a fresh request id; a refusal of the service is reported with its text;
// where no service owns the name, the window's toast shows the message instead.
#include "EventLoopWait.h"

#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

// Answers Notify with an id, or with the error it is given; records every call.
class FakeNotificationService final : public QDBusVirtualObject {
public:
    // An empty description suffices here, because the fake takes its calls straight from
    // handleMessage.
    QString introspect(const QString&) const override { return {}; }
    // Returning false leaves a call unhandled, so QtDBus answers it with an error itself and
    // nothing is recorded.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Notify"))
            return false;
        // Recorded before the reply is built, so the ids count from 1: the first call is answered
        // with 1, the second with 2, and zero is not handed out.
        calls.append(message.arguments());
        // The choice tests for an empty string and does not trim, so a refusal of blanks still
        // goes out as an error. The cast to uint gives the reply the unsigned type that Notify
        // declares.
        connection.send(refusal.isEmpty() ? message.createReply(QVariant::fromValue(uint(calls.size())))
                                          : message.createErrorReply(QStringLiteral("org.example.Refused"), refusal));
        return true;
    }
    QList<QVariantList> calls;
    QString refusal;
};

// Each test gets its own daemon, so neither the desktop's real notification service nor a name
// left by an earlier test can answer.
class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves the test body out, but TearDown still runs and finds no service and
        // no running daemon.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Without forking, the daemon stays the child that TearDown can kill; descriptor 1 puts
        // its address on the standard output read below.
        daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        ASSERT_TRUE(daemon.waitForStarted(10000));
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine().trimmed());
        ASSERT_FALSE(address.isEmpty());
        // The connection's name is its key in QtDBus's table of connections, and TearDown needs
        // the same name to close it.
        service
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("fake-service")));
        ASSERT_TRUE(service->isConnected());
    }

    void TearDown() override
    {
        if (service) {
            // The held connection goes first, since a bus connection stays open while a reference
            // to it remains.
            service.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-service"));
        }
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(10000);
        }
    }

    // Separate from SetUp so that a test can leave the name unowned. The object is registered
    // before the name, so whoever sees the name finds the object answering.
    void offerService()
    {
        ASSERT_TRUE(service->registerVirtualObject(DesktopNotifier::objectPath, &fake));
        ASSERT_TRUE(service->registerService(DesktopNotifier::serviceName));
    }

    // (shown, sentence) of one notification.
    std::pair<bool, QString> show(DesktopNotifier& notifier, const QString& message)
    {
        // Empty until the callback runs, which tells a missing answer from a reported failure.
        std::optional<std::pair<bool, QString>> answer;
        notifier.showAutomationNotification(message, [&](bool shown, const QString& text) {
            answer = { shown, text };
        });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, 10000));
        // After a timeout this gives false with an empty text, so the caller's comparison fails
        // too instead of reading an empty optional.
        return answer.value_or(std::pair<bool, QString> {});
    }

    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> service;
    // The bus holds a plain pointer to this object; TearDown closes the connection while the fake
    // is still alive.
    FakeNotificationService fake;
    CloudSessionModel session;
    StoreToasts toasts { session };
};

TEST_F(DesktopNotifierTest, ANotificationReachesTheServiceTitledWithItsMessageAndAFreshRequest)
{
    offerService();
    DesktopNotifier notifier(toasts, address);
    EXPECT_EQ(
        show(notifier, QStringLiteral("Ada is done")), std::make_pair(true, QStringLiteral("Showed notification")));
    EXPECT_EQ(
        show(notifier, QStringLiteral("Bob is done")), std::make_pair(true, QStringLiteral("Showed notification")));
    ASSERT_EQ(fake.calls.size(), 2);
    const QVariantList& first = fake.calls.at(0);
    // Notify takes eight arguments; those read below are the application name (0), the summary
    // (3), the body (4) and the hints (6).
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(first.at(0).toString(), QStringLiteral("Zavovoz"));
    EXPECT_EQ(first.at(3).toString(), QStringLiteral("Zavovoz"));
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("Ada is done"));
    // The hints arrive still marshalled, so they need qdbus_cast before a key can be looked up.
    const auto request = [](const QVariantList& call) {
        return qdbus_cast<QVariantMap>(call.at(6)).value(DesktopNotifier::requestHint).toString();
    };
    EXPECT_TRUE(request(fake.calls.at(0)).startsWith(QStringLiteral("zavovoz-automation-")));
    // The prefix has 19 characters, and a UUID written without braces has 36.
    EXPECT_EQ(request(fake.calls.at(0)).size(), 19 + 36);
    EXPECT_NE(request(fake.calls.at(0)), request(fake.calls.at(1)));
    // A notification the service accepted must not appear as a toast too.
    EXPECT_FALSE(session.cloudToast());
}

TEST_F(DesktopNotifierTest, ARefusalIsReportedWithTheServicesOwnText)
{
    offerService();
    DesktopNotifier notifier(toasts, address);
    // A text with content follows a colon; one of whitespace alone gives the plain sentence, with
    // no dangling colon.
    const struct {
        const char* refusal;
        const char* sentence;
    } cases[] = {
        { "Too many notifications", "Zavovoz could not show the notification: Too many notifications" },
        { "  \n ", "Zavovoz could not show the notification." },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.refusal);
        fake.refusal = QString::fromUtf8(check.refusal);
        EXPECT_EQ(
            show(notifier, QStringLiteral("Ada is done")), std::make_pair(false, QString::fromUtf8(check.sentence)));
    }
}

TEST_F(DesktopNotifierTest, WithoutANotificationServiceTheToastShowsTheMessage)
{
    // The bus is reachable but offerService was not called, so the name has no owner. The toast
    // counts as shown, hence the same answer as from the service.
    DesktopNotifier notifier(toasts, address);
    EXPECT_EQ(
        show(notifier, QStringLiteral("Ada is done")), std::make_pair(true, QStringLiteral("Showed notification")));
    ASSERT_TRUE(session.cloudToast());
    EXPECT_EQ(session.cloudToast()->message, QStringLiteral("Ada is done"));
    EXPECT_TRUE(fake.calls.isEmpty());

    // No bus at all: the toast as well.
    DesktopNotifier unreachable(toasts, QStringLiteral("unix:path=/nonexistent/zavovoz-test-bus"));
    EXPECT_EQ(
        show(unreachable, QStringLiteral("Bob is done")), std::make_pair(true, QStringLiteral("Showed notification")));
    // The newer message has taken the place of the first one in the same session.
    EXPECT_EQ(session.cloudToast()->message, QStringLiteral("Bob is done"));
}

} // namespace
} // namespace zavovoz::testing
