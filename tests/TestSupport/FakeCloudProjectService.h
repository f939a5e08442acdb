#pragma once
// The project routes of the fake cloud service with state behind them: projects kept as a
// snapshot and the change batches after it, saves checked against the version and the edit
// lock (409 version_conflict, 423 edit_lock_required), one edit lock per project that the
// signed-in user is granted when it is free or expired, and refusals a test asks for. Every
// other route answers as FakeCloudServer does. Main thread.

#include "Cloud/ZavovozCloudProjectRecords.h"
#include "Cloud/ZavovozCloudSharingRecords.h"
#include "Model/Workbook.h"
#include "TestSupport/FakeCloudServer.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz::testing {

class FakeCloudProjectService : public FakeCloudServer {
public:
    struct Lock {
        QString holderEmail;
        std::optional<QString> holderDisplayName;
        bool heldByCurrentUser = true;
        QString token;
        qint64 expiresAt = 0;
    };
    struct Project {
        cloud::ZavovozCloudProjectSummary summary;
        qint64 snapshotVersion = 1;
        Workbook snapshot;
        QList<cloud::ZavovozCloudChangeBatch> batches; // after the snapshot, in version order
        std::optional<Lock> lock;
        int patchesBeforeSnapshotRequest = 0; // 0: the service never asks for a snapshot
        int patchesSinceSnapshot = 0;
    };
    struct Refusal {
        int status = 0;
        QString code;
        QString message;
    };

    using FakeCloudServer::FakeCloudServer;

    // A project at version 1 holding `workbook`.
    QUuid addProject(const QString& name, const Workbook& workbook, bool canEdit = true);
    Project& project(const QUuid& id) { return m_projects[id]; }
    // The next request of `method` to the project route ending in `suffix` ("/changes",
    // "/snapshot", "/lock", "" for the project itself) is refused, changing nothing.
    void refuseNext(const QUuid& id, const QByteArray& method, const QString& suffix, const Refusal& refusal);
    // The next answer of that route comes `milliseconds` late (its effect happens at once).
    void delayNext(const QUuid& id, const QByteArray& method, const QString& suffix, int milliseconds);
    // The next request of that route takes effect, and is answered, only `milliseconds` after
    // it arrived, and not at all when its client has gone by then.
    void holdNext(const QUuid& id, const QByteArray& method, const QString& suffix, int milliseconds);
    // The next request of that route takes effect, but `lost` is what its client is answered.
    void loseNextAnswer(const QUuid& id, const QByteArray& method, const QString& suffix, const Answer& lost);
    // The project's path, as the client writes it.
    static QString projectPath(const QUuid& id);
    // The bodies the service accepted on the changes route, in order.
    QList<QJsonArray> acceptedPatches(const QUuid& id) const { return m_patches.value(id); }
    int acceptedSnapshots(const QUuid& id) const { return m_snapshots.value(id); }

    // --- creating, renaming and sharing projects ---
    // POST of the projects route makes a project of the request's snapshot (the caller may
    // manage it) and answers its envelope; PATCH of a project renames it; the collaborators
    // route answers the project's sharing lists and an invitation adds to them.
    QHash<QUuid, cloud::ZavovozCloudProjectSharingResponse> sharing;
    // The next POST of the projects route is refused, creating nothing.
    void refuseNextCreation(const Refusal& refusal) { m_creationRefusals.append(refusal); }
    // The project the last POST of the projects route made.
    std::optional<QUuid> createdProject;

    std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The name a rename stores, from the one asked for.
    std::function<QString(const QString&)> storedName = [](const QString& name) { return name; };
    qint64 lockLifetimeMilliseconds = 120'000;
    QString userEmail = QStringLiteral("me@example.com");

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Answer createdProjectAnswer(const QByteArray& body);
    Answer answerFor(
        const QUuid& id, const QByteArray& method, const QString& suffix, const QString& query, const QByteArray& body);
    cloud::ZavovozCloudProjectSummary summaryOf(const Project& project) const;
    std::optional<cloud::ZavovozCloudEditLockMetadata> lockOf(const Project& project) const;

    QHash<QUuid, Project> m_projects;
    QHash<QString, QList<Refusal>> m_refusals;
    QHash<QString, int> m_delays;
    QHash<QString, int> m_holds;
    QHash<QString, Answer> m_lostAnswers;
    QHash<QUuid, QList<QJsonArray>> m_patches;
    QHash<QUuid, int> m_snapshots;
    int m_tokens = 0;
    QList<Refusal> m_creationRefusals;
};

} // namespace zavovoz::testing
