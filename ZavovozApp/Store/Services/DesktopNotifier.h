#pragma once
// Notifications on the desktop: the freedesktop notification service over the session bus when
// the bus answers and a service owns the notifications name, the window's toast otherwise. Every
// notification is titled "Zavovoz", carries its message as the body and a fresh request id
// ("zavovoz-automation-" and a UUID) as a hint. Main thread only; the answers come through the
// event loop and are dropped with this object.

#include "Store/Services/Notifier.h"

#include <QObject>
#include <QString>
#include <memory>

class QDBusConnection;

namespace zavovoz {

class StoreToasts;

class DesktopNotifier final : public Notifier {
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString requestHint = QStringLiteral("x-zavovoz-request-id");

    // `toasts` outlives this object. `busAddress` names a bus other than the session bus (tests).
    explicit DesktopNotifier(StoreToasts& toasts, QString busAddress = {});
    ~DesktopNotifier() override;

    void automationNotificationPermission(Answer answer) override;
    void showAutomationNotification(const QString& message, Answer answer) override;

    static QString newRequestIdentifier();

private:
    struct Bus;
    // Whether a notification service answers on the bus; `then` gets it on the main thread.
    void whenServiceKnown(std::function<void(bool)> then);
    QDBusConnection& connection();

    ToastNotifier m_toast;
    QString m_busAddress;
    std::unique_ptr<Bus> m_bus;
    QObject m_context;
};

// A store's notifier: the mock when notifications are mocked, else the desktop's.
std::shared_ptr<Notifier> makeAutomationNotifier(StoreToasts& toasts);

} // namespace zavovoz
