#pragma once
// The one software-update control of the process: owns the updater (made on first access,
// started at once unless the launch is automated), keeps the version of an update found and
// not yet handed to the user for the windows' update button, runs the launch probe once, and
// makes the "Check for Updates..." menu item. Created first by the delegate and lives for the
// whole process; main thread.

#include "AppServices/Updates/SoftwareUpdater.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAction;

namespace zavovoz {

class UpdateController : public QObject, public SoftwareUpdaterDelegate {
    Q_OBJECT
public:
    using UpdaterFactory = std::function<std::unique_ptr<SoftwareUpdater>(SoftwareUpdaterDelegate&)>;

    // `arguments` are the process arguments; `makeUpdater` builds the updater on first access.
    UpdateController(QStringList arguments, UpdaterFactory makeUpdater, QObject* parent = nullptr);
    ~UpdateController() override;

    // The feed updater on the process environment and the standard settings, telling the user
    // through message boxes.
    static UpdaterFactory feedUpdaterFactory();

    // Made on first access and kept.
    SoftwareUpdater& updater();
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    // "Check for updates", or "Install Zavovoz <version>" while an update is available.
    QString updateButtonHelpText() const;
    bool didProbeForAvailableUpdate() const { return m_didProbe; }

    // Once per process: asks for update information when the updater checks by itself.
    void probeForAvailableUpdate();
    // A check the user started (the update button and the settings page).
    void checkForUpdates();
    // "Check for Updates...", enabled while the updater can start a check; owned by `parent`.
    QAction* makeCheckForUpdatesAction(QObject* parent);

    // SoftwareUpdaterDelegate.
    void didFindValidUpdate(const QString& displayVersion) override;
    void didNotFindUpdate(const std::optional<QString>& error) override;
    void didFinishUpdateCycle(const std::optional<QString>& error) override;
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldShowScheduledUpdate(bool immediateFocus) const override { return immediateFocus; }
    void willShowUpdate(const QString& displayVersion) override;
    void didGiveUserAttentionToUpdate() override;
    void willFinishUpdateSession() override;

signals:
    void availableVersionChanged();

private:
    void setAvailableVersion(const std::optional<QString>& version);
    void setAvailableVersionLater(const std::optional<QString>& version);

    QStringList m_arguments;
    UpdaterFactory m_makeUpdater;
    std::unique_ptr<SoftwareUpdater> m_updater;
    std::optional<QString> m_availableVersion;
    bool m_didProbe = false;
};

} // namespace zavovoz
