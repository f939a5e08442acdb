#include "Store/Services/Notifier.h"

#include "Store/Models/StoreToasts.h"
#include "Support/SelfCheckLaunch.h"

#include <QCoreApplication>
#include <QStringList>

namespace zavovoz {

bool Notifier::usesMockNotifications()
{
    if (qEnvironmentVariable("ZAVOVOZ_NOTIFICATIONS_USE_MOCK") == u"1")
        return true;
    return isMockedSelfCheckLaunch();
}

const QString& Notifier::shownText()
{
    static const QString text = QStringLiteral("Showed notification");
    return text;
}

void MockNotifier::automationNotificationPermission(Answer answer)
{
    answer(true, QStringLiteral("Notifications are ready"));
}

void MockNotifier::showAutomationNotification(const QString& message, Answer answer)
{
    ++m_shown;
    m_lastMessage = message;
    answer(true, shownText());
}

void ToastNotifier::automationNotificationPermission(Answer answer)
{
    answer(true, QStringLiteral("Notifications are ready"));
}

void ToastNotifier::showAutomationNotification(const QString& message, Answer answer)
{
    m_toasts.showCloudToast(message, ZavovozCloudToast::Tone::info);
    answer(true, shownText());
}

} // namespace zavovoz
