#include "AppServices/Updates/UpdateController.h"

#include "AppServices/LaunchKind.h"
#include "AppServices/Updates/FeedUpdater.h"
#include "AppServices/Updates/UpdateNotices.h"

#include <QAction>
#include <QProcessEnvironment>
#include <QSettings>

namespace zavovoz {

UpdateController::UpdateController(QStringList arguments, UpdaterFactory makeUpdater, QObject* parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_makeUpdater(std::move(makeUpdater))
{
}

UpdateController::~UpdateController() = default;

UpdateController::UpdaterFactory UpdateController::feedUpdaterFactory()
{
    return [](SoftwareUpdaterDelegate& delegate) -> std::unique_ptr<SoftwareUpdater> {
        const QSettings settings;
        return std::make_unique<FeedUpdater>(
            FeedUpdaterSettings::read(QProcessEnvironment::systemEnvironment(), settings), delegate,
            std::make_shared<MessageBoxUpdateNotices>());
    };
}

SoftwareUpdater& UpdateController::updater()
{
    if (!m_updater) {
        m_updater = m_makeUpdater(*this);
        // In an automated launch the updater exists but is not started, so no check starts by
        // itself and the menu item stays disabled.
        if (!LaunchKind::isAutomatedLaunch(m_arguments))
            m_updater->start();
    }
    return *m_updater;
}

QString UpdateController::updateButtonHelpText() const
{
    if (!m_availableVersion)
        return QStringLiteral("Check for updates");
    return QStringLiteral("Install Zavovoz ") + *m_availableVersion;
}

void UpdateController::probeForAvailableUpdate()
{
    if (m_didProbe)
        return;
    m_didProbe = true;
    SoftwareUpdater& current = updater();
    if (current.isStarted() && current.automaticallyChecksForUpdates())
        current.checkForUpdateInformation();
}

void UpdateController::checkForUpdates() { updater().checkForUpdates(); }

QAction* UpdateController::makeCheckForUpdatesAction(QObject* parent)
{
    auto* action = new QAction(QStringLiteral("Check for Updates..."), parent);
    SoftwareUpdater& current = updater();
    action->setEnabled(current.canCheckForUpdates());
    // A menu item greyed out for good says why.
    action->setToolTip(current.unavailableReason().value_or(QString()));
    connect(&current, &SoftwareUpdater::canCheckForUpdatesChanged, action, &QAction::setEnabled);
    connect(action, &QAction::triggered, this, &UpdateController::checkForUpdates);
    return action;
}

void UpdateController::didFindValidUpdate(const QString& displayVersion) { setAvailableVersion(displayVersion); }

void UpdateController::didNotFindUpdate(const std::optional<QString>&) { setAvailableVersion(std::nullopt); }

void UpdateController::didFinishUpdateCycle(const std::optional<QString>& error)
{
    // A failed check takes a stale update button away; a good one leaves what the other
    // callbacks set.
    if (error)
        setAvailableVersion(std::nullopt);
}

void UpdateController::willShowUpdate(const QString& displayVersion) { setAvailableVersionLater(displayVersion); }

void UpdateController::didGiveUserAttentionToUpdate() { setAvailableVersionLater(std::nullopt); }

void UpdateController::willFinishUpdateSession() { setAvailableVersionLater(std::nullopt); }

void UpdateController::setAvailableVersion(const std::optional<QString>& version)
{
    if (m_availableVersion == version)
        return;
    m_availableVersion = version;
    emit availableVersionChanged();
}

void UpdateController::setAvailableVersionLater(const std::optional<QString>& version)
{
    // The user-interface callbacks change the state after the current event, in the order
    // they came.
    QMetaObject::invokeMethod(
        this, [this, version] { setAvailableVersion(version); }, Qt::QueuedConnection);
}

} // namespace zavovoz
