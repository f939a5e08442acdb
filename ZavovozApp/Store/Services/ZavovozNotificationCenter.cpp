/*
 * Broadcasts named events over one shared Qt signal: post emits the name and object, and each
 * connection made by addObserver compares the name itself, so a post runs the filter of every
 * observer, whatever name it waits for.
 */
#include "Store/Services/ZavovozNotificationCenter.h"

namespace zavovoz {

const QString& ZavovozNotificationCenter::showSettingsPageNotification()
{
    static const QString name = QStringLiteral("ZavovozShowSettingsPage");
    return name;
}

const QString& ZavovozNotificationCenter::resumeActiveProjectShareNotification()
{
    static const QString name = QStringLiteral("ZavovozResumeActiveProjectShare");
    return name;
}

ZavovozNotificationCenter& ZavovozNotificationCenter::defaultCenter()
{
    // Never destroyed: windows may stop observing after main() has returned.
    static ZavovozNotificationCenter* center = new ZavovozNotificationCenter;
    return *center;
}

void ZavovozNotificationCenter::post(const QString& name, QObject* object) { emit posted(name, object); }

QMetaObject::Connection ZavovozNotificationCenter::addObserver(
    const QString& name, QObject* context, std::function<void(QObject*)> handler)
{
    // With context as the receiver, Qt drops the connection once context is destroyed; the handler
    // lives inside the lambda until then.
    return connect(this, &ZavovozNotificationCenter::posted, context,
        [name, handler = std::move(handler)](const QString& postedName, QObject* object) {
            if (postedName == name)
                handler(object);
        });
}

} // namespace zavovoz
