#pragma once
// The process-wide notification centre: a name and the object that posted it (a store), no
// other payload. The cloud bridge posts the two names below; the window of the posting store
// observes them. Created on first use; main thread only.

#include <QObject>
#include <QString>
#include <functional>

namespace zavovoz {

class ZavovozNotificationCenter : public QObject {
    Q_OBJECT
public:
    // After a sign-in or a cloud-refresh link whose next intent is "migrate-library".
    static const QString& showSettingsPageNotification();
    // After a sign-in or a cloud-refresh link whose next intent is "share-active-project".
    static const QString& resumeActiveProjectShareNotification();

    static ZavovozNotificationCenter& defaultCenter();

    // Delivered at once to every observer of `name`, in the order they were added.
    void post(const QString& name, QObject* object);
    // Calls `handler` with the posted object for every post of `name` while `context` lives.
    QMetaObject::Connection addObserver(
        const QString& name, QObject* context, std::function<void(QObject* object)> handler);

signals:
    void posted(const QString& name, QObject* object);

private:
    ZavovozNotificationCenter() = default;
};

} // namespace zavovoz
