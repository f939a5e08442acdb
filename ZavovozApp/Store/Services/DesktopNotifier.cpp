#include "Store/Services/DesktopNotifier.h"

#include "Support/UuidText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>

namespace zavovoz {

namespace {

// How long a bus that does not answer is waited for before the toast stands in.
constexpr int busAnswerMilliseconds = 5000;

QString failureSentence(const QString& description)
{
    const QString trimmed = description.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Zavovoz could not show the notification.");
    return QStringLiteral("Zavovoz could not show the notification: ") + trimmed;
}

} // namespace

struct DesktopNotifier::Bus {
    QDBusConnection connection;
};

DesktopNotifier::DesktopNotifier(StoreToasts& toasts, QString busAddress)
    : m_toast(toasts)
    , m_busAddress(std::move(busAddress))
{
}

DesktopNotifier::~DesktopNotifier()
{
    if (!m_bus)
        return;
    const QString name = m_bus->connection.name();
    m_bus.reset();
    if (name.startsWith(QLatin1String("zavovoz-notifier-")))
        QDBusConnection::disconnectFromBus(name);
}

// Connected on first use: the bus starts a thread of its own, and a process that ends at once
// (a launch mode that only prints) must not leave it starting after the application is gone.
QDBusConnection& DesktopNotifier::connection()
{
    if (!m_bus) {
        if (m_busAddress.isEmpty()) {
            m_bus = std::make_unique<Bus>(Bus { QDBusConnection::sessionBus() });
        } else {
            const QString name = QStringLiteral("zavovoz-notifier-") + UuidText::format(QUuid::createUuid());
            m_bus = std::make_unique<Bus>(Bus { QDBusConnection::connectToBus(m_busAddress, name) });
        }
    }
    return m_bus->connection;
}

QString DesktopNotifier::newRequestIdentifier()
{
    return QStringLiteral("zavovoz-automation-") + UuidText::format(QUuid::createUuid());
}

void DesktopNotifier::whenServiceKnown(std::function<void(bool)> then)
{
    QDBusConnection& bus = connection();
    if (!bus.isConnected() || !bus.interface()) {
        then(false);
        return;
    }
    const QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                                 QStringLiteral("NameHasOwner"))
        << serviceName;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, busAnswerMilliseconds), &m_context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &m_context, [watcher, then](QDBusPendingCallWatcher*) {
            watcher->deleteLater();
            const QDBusPendingReply<bool> reply = *watcher;
            then(!reply.isError() && reply.value());
        });
}

void DesktopNotifier::automationNotificationPermission(Answer answer)
{
    // Without a service the toast shows it, which is always allowed.
    whenServiceKnown([answer](bool) { answer(true, QStringLiteral("Notifications are ready")); });
}

void DesktopNotifier::showAutomationNotification(const QString& message, Answer answer)
{
    const QPointer<QObject> alive(&m_context);
    whenServiceKnown([this, alive, message, answer](bool serviceAnswers) {
        if (!alive)
            return;
        if (!serviceAnswers) {
            m_toast.showAutomationNotification(message, answer);
            return;
        }
        QVariantMap hints;
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
        hints.insert(requestHint, newRequestIdentifier());
        QDBusMessage notify
            = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
        notify << QStringLiteral("Zavovoz") << uint(0) << QString() << QStringLiteral("Zavovoz") << message
               << QStringList() << hints << int(-1);
        auto* watcher = new QDBusPendingCallWatcher(connection().asyncCall(notify, busAnswerMilliseconds), &m_context);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, &m_context, [watcher, answer](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                // The service's id for it is its confirmation that it took the notification.
                if (reply.isError())
                    answer(false, failureSentence(reply.error().message()));
                else
                    answer(true, shownText());
            });
    });
}

std::shared_ptr<Notifier> makeAutomationNotifier(StoreToasts& toasts)
{
    if (Notifier::usesMockNotifications())
        return std::make_shared<MockNotifier>();
    return std::make_shared<DesktopNotifier>(toasts);
}

} // namespace zavovoz
