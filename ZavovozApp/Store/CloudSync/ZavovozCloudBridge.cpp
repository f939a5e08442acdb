#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Persistence/Repository/AppDataDirectory.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"

#include <QDateTime>
#include <QTimer>
#include <QUrlQuery>

namespace zavovoz {

ZavovozCloudBridge::ZavovozCloudBridge(SpreadsheetStore& store, Options options)
    : m_store(store)
    , m_client(std::make_shared<const cloud::ZavovozCloudClient>(std::move(options.client)))
    , m_appDataFolder(std::move(options.appDataFolder))
    , m_retrySecondMilliseconds(options.retrySecondMilliseconds)
{
}

ZavovozCloudBridge::~ZavovozCloudBridge() = default;

std::function<std::unique_ptr<CloudBridge>(StoreContext&)> ZavovozCloudBridge::factory(Options options)
{
    return [options](StoreContext& context) -> std::unique_ptr<CloudBridge> {
        // Every store of the application is a SpreadsheetStore; anything else keeps the stand-in.
        if (auto* store = dynamic_cast<SpreadsheetStore*>(&context))
            return std::make_unique<ZavovozCloudBridge>(*store, options);
        return std::make_unique<LocalCloudBridge>(context);
    };
}

void ZavovozCloudBridge::dismissCloudToast() { m_store.toasts().dismissCloudToast(); }

QString ZavovozCloudBridge::appDataFolder() const
{
    return m_appDataFolder.isEmpty() ? AppDataDirectory::url() : m_appDataFolder;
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
