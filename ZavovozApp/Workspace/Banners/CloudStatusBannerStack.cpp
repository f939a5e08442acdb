#include "Workspace/Banners/CloudStatusBannerStack.h"

#include "DesignSystem/LayoutClearing.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Workspace/Banners/ZavovozCloudBanners.h"

#include <QDateTime>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace zavovoz {

CloudStatusBannerStack::CloudStatusBannerStack(SpreadsheetStore& store, QWidget* parent)
    : SheetNavigationChromeBackground(parent)
    , m_store(store)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("cloud-status-banners"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_lockExpiry.setSingleShot(true);
    connect(&m_lockExpiry, &QTimer::timeout, this, &CloudStatusBannerStack::refresh);

    CloudSessionModel& session = store.cloudSession();
    connect(&session, &CloudSessionModel::activeZavovozCloudProjectChanged, this, &CloudStatusBannerStack::refresh);
    connect(&session, &CloudSessionModel::zavovozCloudConflictStateChanged, this, &CloudStatusBannerStack::refresh);
    connect(&session, &CloudSessionModel::isCloudEditLockAcquiringChanged, this, &CloudStatusBannerStack::refresh);
    // The session's sign-in has no signal of its own; the account and the sign-in sheet
    // change with it.
    connect(&session, &CloudSessionModel::cloudAuthPresentationChanged, this, &CloudStatusBannerStack::refresh);
    connect(&session, &CloudSessionModel::activeCloudBadgeChanged, this, &CloudStatusBannerStack::refresh);
    connect(&store.cloudIdentity(), &CloudIdentityModel::cloudAccountChanged, this, &CloudStatusBannerStack::refresh);
    connect(&store, &SpreadsheetStore::isDirtyChanged, this, &CloudStatusBannerStack::refresh);
    connect(&store, &SpreadsheetStore::projectDirtySetChanged, this, &CloudStatusBannerStack::refresh);
    connect(&store, &SpreadsheetStore::hasActiveDocumentChanged, this, &CloudStatusBannerStack::refresh);
    m_values = CloudStatusBannerValues::read(store);
    rebuild();
}

void CloudStatusBannerStack::refresh()
{
    CloudStatusBannerValues values = CloudStatusBannerValues::read(m_store);
    // A lock's expiry is a matter of the clock, not of the values.
    const bool lockExpired = values.editLock && values.editLock->lock.hasExpired();
    if (values == m_values && lockExpired == m_shownLockExpired) {
        watchLockExpiry();
        return;
    }
    m_values = std::move(values);
    rebuild();
}

void CloudStatusBannerStack::watchLockExpiry()
{
    m_lockExpiry.stop();
    if (!m_values.editLock || m_values.editLock->lock.hasExpired())
        return;
    const qint64 wait = m_values.editLock->lock.expiresAt - QDateTime::currentMSecsSinceEpoch() + 1;
    m_lockExpiry.start(int(std::clamp<qint64>(wait, 0, std::numeric_limits<int>::max())));
}

void CloudStatusBannerStack::rebuild()
{
    // A banner may be rebuilt from its own button's click: it goes once that returns.
    LayoutClearing::clear(*m_layout);
    QPointer<SpreadsheetStore> store(&m_store);
    auto call = [store](void (CloudBridge::*operation)()) {
        return [store, operation] {
            if (store)
                (store->cloudBridge().*operation)();
        };
    };
    auto inset = [this](QWidget* banner) {
        auto* row = new QWidget(this);
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(16, 0, 16, 8);
        banner->setParent(row);
        layout->addWidget(banner);
        m_layout->addWidget(row);
    };
    if (m_values.editLock)
        inset(new ZavovozCloudEditLockBanner(
            *m_values.editLock,
            [store] {
                if (store)
                    store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::userInitiated);
            },
            call(&CloudBridge::takeOverCloudEditLock)));
    if (m_values.conflict)
        inset(new ZavovozCloudConflictBanner(*m_values.conflict, call(&CloudBridge::refreshAfterCloudConflict),
            call(&CloudBridge::keepLocalCopyAfterCloudConflict)));
    if (m_values.authenticationPaused)
        inset(new ZavovozCloudAuthenticationPausedBanner(
            m_values.authenticationPaused->hasUnsavedChanges,
            [store] {
                if (store)
                    store->cloudBridge().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
            },
            call(&CloudBridge::saveCloudRecoveryCopy)));
    m_shownLockExpired = m_values.editLock && m_values.editLock->lock.hasExpired();
    setVisible(!m_values.isEmpty());
    watchLockExpiry();
}

} // namespace zavovoz
