#pragma once
// What shows the message of a notification step: the desktop's notification service over the
// session bus, the window's in-app toast where no service answers, or the mock of self-checks
// and tests. Every operation answers a flag and a sentence for the user, never throws. One per
// store; main thread only.

#include <QString>
#include <functional>

namespace zavovoz {

class Notifier {
public:
    // (ready or shown, the sentence to show).
    using Answer = std::function<void(bool, const QString&)>;

    virtual ~Notifier() = default;
    // Whether a notification can appear now, and what to tell the user when it cannot.
    virtual void automationNotificationPermission(Answer answer) = 0;
    // Shows one notification titled "Zavovoz" with `message` as its body.
    virtual void showAutomationNotification(const QString& message, Answer answer) = 0;

    // ZAVOVOZ_NOTIFICATIONS_USE_MOCK is exactly "1", or a self-check launch argument is given.
    static bool usesMockNotifications();
    static const QString& shownText();
};

// Shows nothing and answers as if shown.
class MockNotifier final : public Notifier {
public:
    void automationNotificationPermission(Answer answer) override;
    void showAutomationNotification(const QString& message, Answer answer) override;
    int shownCount() const { return m_shown; }
    const QString& lastMessage() const { return m_lastMessage; }

private:
    int m_shown = 0;
    QString m_lastMessage;
};

class StoreToasts;

// The window's own toast, where the desktop has no notification service.
class ToastNotifier final : public Notifier {
public:
    // `toasts` outlives this object (both belong to one store).
    explicit ToastNotifier(StoreToasts& toasts)
        : m_toasts(toasts)
    {
    }
    void automationNotificationPermission(Answer answer) override;
    void showAutomationNotification(const QString& message, Answer answer) override;

private:
    StoreToasts& m_toasts;
};

} // namespace zavovoz
