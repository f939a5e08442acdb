#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"

#include <QDateTime>
#include <QTimer>
#include <QUrlQuery>

namespace zavovoz {

ZavovozCloudBridge::ZavovozCloudBridge(SpreadsheetStore& store, cloud::ZavovozCloudClient::Services services)
    : m_store(store)
    , m_client(std::make_shared<const cloud::ZavovozCloudClient>(std::move(services)))
{
}

ZavovozCloudBridge::~ZavovozCloudBridge() = default;

std::function<std::unique_ptr<CloudBridge>(StoreContext&)> ZavovozCloudBridge::factory(
    cloud::ZavovozCloudClient::Services services)
{
    return [services](StoreContext& context) -> std::unique_ptr<CloudBridge> {
        // Every store of the application is a SpreadsheetStore; anything else keeps the stand-in.
        if (auto* store = dynamic_cast<SpreadsheetStore*>(&context))
            return std::make_unique<ZavovozCloudBridge>(*store, services);
        return std::make_unique<LocalCloudBridge>(context);
    };
}

void ZavovozCloudBridge::refreshCloudAccount()
{
    if (m_store.hasAuthenticatedSession())
        return;
    CloudIdentityModel& identity = m_store.cloudIdentity();
    identity.setCloudAccount(std::nullopt);
    identity.setCloudProjects({});
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.setHasLoadedInitialCloudData(true);
}

void ZavovozCloudBridge::refreshCloudProjects(bool force) { Q_UNUSED(force); }

void ZavovozCloudBridge::presentCloudAuth(
    ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent)
{
    m_store.cloudSession().setCloudAuthPresentation(
        ZavovozCloudAuthPresentation { QUuid::createUuid(), mode, nextIntent });
}

void ZavovozCloudBridge::continueAfterCloudAuth(const std::optional<QString>& nextIntent)
{
    announceCloudAuthIntent(m_store, nextIntent);
}

void ZavovozCloudBridge::noteCloudProjectInteraction()
{
    CloudSessionModel& session = m_store.cloudSession();
    if (session.activeZavovozCloudProject())
        session.lastCloudProjectInteractionAt = QDateTime::currentDateTimeUtc();
}

void ZavovozCloudBridge::handleCloudRefreshLink(const QUrl& url)
{
    const QString next = QUrlQuery(url).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded);
    const std::optional<QString> intent = next.isEmpty() ? std::nullopt : std::optional<QString>(next);
    if (!m_store.hasAuthenticatedSession()) {
        presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, intent);
        return;
    }
    QTimer::singleShot(0, this, [this, intent] {
        refreshCloudAccount();
        announceCloudAuthIntent(m_store, intent);
    });
}

} // namespace zavovoz
