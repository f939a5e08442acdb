#pragma once
// The cloud account and cloud project lists of the process, shared by every window's store so
// that all windows show one account. Observed values notify only on a real change.
// One per process, owned by the application; main thread only.

#include "Store/Models/CloudTask.h"
#include "Store/Models/ZavovozCloudAccount.h"
#include "Store/Models/ZavovozCloudProjectSummary.h"
#include "Support/ObservableValue.h"
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

#include <QObject>

namespace zavovoz {

class CloudIdentityModel : public QObject {
    Q_OBJECT
public:
    // No account, empty lists, nothing loaded yet.
    explicit CloudIdentityModel(QObject* parent = nullptr);

    const std::optional<ZavovozCloudAccount>& cloudAccount() const { return m_cloudAccount; }
    void setCloudAccount(const std::optional<ZavovozCloudAccount>& value)
    {
        if (assignIfChanged(m_cloudAccount, value))
            emit cloudAccountChanged();
    }
    const QList<ZavovozCloudProjectSummary>& cloudProjects() const { return m_cloudProjects; }
    void setCloudProjects(const QList<ZavovozCloudProjectSummary>& value)
    {
        if (assignIfChanged(m_cloudProjects, value))
            emit cloudProjectsChanged();
    }
    const QList<ZavovozCloudProjectSummary>& cachedCloudProjects() const { return m_cachedCloudProjects; }
    void setCachedCloudProjects(const QList<ZavovozCloudProjectSummary>& value)
    {
        if (assignIfChanged(m_cachedCloudProjects, value))
            emit cachedCloudProjectsChanged();
    }
    const std::optional<QString>& cloudAccountLoadErrorMessage() const { return m_cloudAccountLoadErrorMessage; }
    void setCloudAccountLoadErrorMessage(const std::optional<QString>& value)
    {
        if (assignIfChanged(m_cloudAccountLoadErrorMessage, value))
            emit cloudAccountLoadErrorMessageChanged();
    }
    const bool& cloudInitializationUnavailable() const { return m_cloudInitializationUnavailable; }
    void setCloudInitializationUnavailable(const bool& value)
    {
        if (assignIfChanged(m_cloudInitializationUnavailable, value))
            emit cloudInitializationUnavailableChanged();
    }
    const QSet<QUuid>& locallyDeletedCloudProjectIDs() const { return m_locallyDeletedCloudProjectIDs; }
    void setLocallyDeletedCloudProjectIDs(const QSet<QUuid>& value)
    {
        if (assignIfChanged(m_locallyDeletedCloudProjectIDs, value))
            emit locallyDeletedCloudProjectIDsChanged();
    }
    // False until the first load of the account and the project list has finished.
    const bool& hasLoadedInitialCloudData() const { return m_hasLoadedInitialCloudData; }
    void setHasLoadedInitialCloudData(const bool& value)
    {
        if (assignIfChanged(m_hasLoadedInitialCloudData, value))
            emit hasLoadedInitialCloudDataChanged();
    }
    const bool& pendingCloudLibraryMigrationPrompt() const { return m_pendingCloudLibraryMigrationPrompt; }
    void setPendingCloudLibraryMigrationPrompt(const bool& value)
    {
        if (assignIfChanged(m_pendingCloudLibraryMigrationPrompt, value))
            emit pendingCloudLibraryMigrationPromptChanged();
    }

    // Bookkeeping that notifies nobody.
    std::optional<QDateTime> lastCloudAccountRefreshAt;
    qint64 cloudAccountRefreshRetryAttempt = 0;
    // The newest account refresh; an older one drops its result.
    std::optional<QUuid> cloudAccountRefreshRequestID;
    bool didAttemptStaleSessionReset = false;
    std::optional<QUuid> cloudProjectsRefreshRequestID;
    // The running account refresh, its scheduled retry and the running list refresh, of
    // whichever window started them; none once it has ended or its window has gone.
    QPointer<CloudTask> cloudAccountRefreshTask;
    QPointer<CloudTask> cloudAccountRefreshRetryTask;
    QPointer<CloudTask> cloudProjectsRefreshTask;

signals:
    void cloudAccountChanged();
    void cloudProjectsChanged();
    void cachedCloudProjectsChanged();
    void cloudAccountLoadErrorMessageChanged();
    void cloudInitializationUnavailableChanged();
    void locallyDeletedCloudProjectIDsChanged();
    void hasLoadedInitialCloudDataChanged();
    void pendingCloudLibraryMigrationPromptChanged();

private:
    std::optional<ZavovozCloudAccount> m_cloudAccount;
    QList<ZavovozCloudProjectSummary> m_cloudProjects;
    QList<ZavovozCloudProjectSummary> m_cachedCloudProjects;
    std::optional<QString> m_cloudAccountLoadErrorMessage;
    bool m_cloudInitializationUnavailable = false;
    QSet<QUuid> m_locallyDeletedCloudProjectIDs;
    bool m_hasLoadedInitialCloudData = false;
    bool m_pendingCloudLibraryMigrationPrompt = false;
};

} // namespace zavovoz
