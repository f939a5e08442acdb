#pragma once
// The software updater as the update controller sees it: started or not, whether it checks by
// itself, a silent request for update information, a check the user starts, and whether a
// check can start now. It reports through SoftwareUpdaterDelegate. Owned by the
// UpdateController; main thread.

#include <QObject>
#include <QString>
#include <optional>

namespace zavovoz {

// The updater's callbacks, by role. Errors arrive as their text.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    virtual void didFindValidUpdate(const QString& displayVersion) = 0;
    virtual void didNotFindUpdate(const std::optional<QString>& error) = 0;
    virtual void didFinishUpdateCycle(const std::optional<QString>& error) = 0;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    virtual bool shouldShowScheduledUpdate(bool immediateFocus) const = 0;
    virtual void willShowUpdate(const QString& displayVersion) = 0;
    virtual void didGiveUserAttentionToUpdate() = 0;
    virtual void willFinishUpdateSession() = 0;
};

class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual bool isStarted() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    // Asks for update information without showing anything; the delegate hears the result.
    virtual void checkForUpdateInformation() = 0;
    // A check the user started: the result is shown to the user as well.
    virtual void checkForUpdates() = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Why no check can start at all (not that one is running), in a sentence; none when one can.
    virtual std::optional<QString> unavailableReason() const { return std::nullopt; }

signals:
    void canCheckForUpdatesChanged(bool canCheck);
};

} // namespace zavovoz
