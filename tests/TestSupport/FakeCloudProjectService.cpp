#include "TestSupport/FakeCloudProjectService.h"

#include "Cloud/CloudJson.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QUrlQuery>

namespace zavovoz::testing {

QString FakeCloudProjectService::projectPath(const QUuid& id)
{
    return QStringLiteral("/api/v1/projects/") + id.toString(QUuid::WithoutBraces).toLower();
}

QUuid FakeCloudProjectService::addProject(const QString& name, const Workbook& workbook, bool canEdit)
{
    Project project;
    project.summary.id = QUuid::createUuid();
    project.summary.name = name;
    project.summary.role = canEdit ? QStringLiteral("editor") : QStringLiteral("viewer");
    project.summary.canEdit = canEdit;
    project.summary.latestVersion = 1;
    project.summary.updatedAt = now();
    project.snapshot = workbook;
    m_projects.insert(project.summary.id, project);
    return project.summary.id;
}

void FakeCloudProjectService::refuseNext(
    const QUuid& id, const QByteArray& method, const QString& suffix, const Refusal& refusal)
{
    m_refusals[QString::fromLatin1(method) + projectPath(id) + suffix].append(refusal);
}

void FakeCloudProjectService::holdNext(
    const QUuid& id, const QByteArray& method, const QString& suffix, int milliseconds)
{
    m_holds.insert(QString::fromLatin1(method) + projectPath(id) + suffix, milliseconds);
}

void FakeCloudProjectService::delayNext(
    const QUuid& id, const QByteArray& method, const QString& suffix, int milliseconds)
{
    m_delays.insert(QString::fromLatin1(method) + projectPath(id) + suffix, milliseconds);
}

void FakeCloudProjectService::loseNextAnswer(
    const QUuid& id, const QByteArray& method, const QString& suffix, const Answer& lost)
{
    m_lostAnswers.insert(QString::fromLatin1(method) + projectPath(id) + suffix, lost);
}

std::optional<cloud::ZavovozCloudEditLockMetadata> FakeCloudProjectService::lockOf(const Project& project) const
{
    if (!project.lock)
        return std::nullopt;
    cloud::ZavovozCloudEditLockMetadata lock;
    lock.acquiredAt = project.lock->expiresAt - lockLifetimeMilliseconds;
    lock.renewedAt = lock.acquiredAt;
    lock.expiresAt = project.lock->expiresAt;
    lock.heldByCurrentUser = project.lock->heldByCurrentUser;
    lock.holderEmail = project.lock->holderEmail;
    lock.holderDisplayName = project.lock->holderDisplayName;
    lock.isExpired = now() >= project.lock->expiresAt;
    if (project.lock->heldByCurrentUser)
        lock.lockToken = project.lock->token;
    return lock;
}

cloud::ZavovozCloudProjectSummary FakeCloudProjectService::summaryOf(const Project& project) const
{
    cloud::ZavovozCloudProjectSummary summary = project.summary;
    summary.editLock = lockOf(project);
    return summary;
}

bool FakeCloudProjectService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    static const QRegularExpression route(QStringLiteral("^/api/v1/projects/([0-9a-f-]{36})(/[a-z]+)?$"));
    const QString path = request.url().path();
    const auto match = route.match(path);
    if (path == QLatin1String("/api/v1/projects") && request.method() == QHttpServerRequest::Method::Post) {
        QByteArray body = request.body();
        if (request.value("Content-Encoding") == QByteArray("gzip"))
            body = gunzip(body).value_or(QByteArray());
        answer("POST", path, createdProjectAnswer(body));
    }
    if (match.hasMatch()) {
        const QUuid id(match.captured(1));
        const QByteArray method
            = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
        if (m_projects.contains(id)) {
            QByteArray body = request.body();
            if (request.value("Content-Encoding") == QByteArray("gzip"))
                body = gunzip(body).value_or(QByteArray());
            if (const auto held = m_holds.find(QString::fromLatin1(method) + path); held != m_holds.end()) {
                const int milliseconds = held.value();
                m_holds.erase(held);
                answerLater(request, socket, milliseconds,
                    [this, id, method, suffix = match.captured(2), query = request.url().query(), body] {
                        return answerFor(id, method, suffix, query, body);
                    });
                return true;
            }
            Answer reply = answerFor(id, method, match.captured(2), request.url().query(), body);
            if (const auto lost = m_lostAnswers.find(QString::fromLatin1(method) + path); lost != m_lostAnswers.end()) {
                reply = lost.value();
                m_lostAnswers.erase(lost);
            } else
                reply.delayMilliseconds = m_delays.take(QString::fromLatin1(method) + path);
            answer(method, path, reply);
        }
    }
    return FakeCloudServer::handleRequest(request, socket);
}

FakeHttpServer::Answer FakeCloudProjectService::answerFor(
    const QUuid& id, const QByteArray& method, const QString& suffix, const QString& query, const QByteArray& body)
{
    const QString key = QString::fromLatin1(method) + projectPath(id) + suffix;
    if (auto refusals = m_refusals.find(key); refusals != m_refusals.end() && !refusals->isEmpty()) {
        const Refusal refusal = refusals->takeFirst();
        return json(refusal.status, errorBody(refusal.code, refusal.message));
    }
    const auto ok = [](const QJsonValue& data) { return json(200, envelope(data)); };
    if (suffix.isEmpty() && method == "DELETE") {
        m_projects.remove(id);
        return ok(QJsonObject {});
    }
    Project& project = m_projects[id];

    if (suffix.isEmpty() && method == "GET") {
        cloud::ZavovozCloudProjectEnvelope reply;
        reply.project = summaryOf(project);
        const QString since = QUrlQuery(query).queryItemValue(QStringLiteral("sinceVersion"));
        QList<cloud::ZavovozCloudChangeBatch> batches;
        if (!since.isEmpty() && since.toLongLong() >= project.snapshotVersion) {
            reply.mode = QStringLiteral("delta");
            for (const auto& batch : project.batches) {
                if (batch.version > since.toLongLong())
                    batches.append(batch);
            }
        } else {
            cloud::ZavovozCloudVersionSnapshot snapshot;
            snapshot.version = project.snapshotVersion;
            snapshot.snapshotFormatVersion = 1;
            snapshot.projectSchemaVersion = 5;
            snapshot.payload.workbook = project.snapshot;
            reply.snapshot = snapshot;
            batches = project.batches;
        }
        reply.changes = batches;
        return ok(cloud::json::write(reply));
    }
    if (suffix == QLatin1String("/lock") && method == "POST") {
        const bool free = !project.lock || now() >= project.lock->expiresAt;
        if (free || project.lock->heldByCurrentUser) {
            if (free)
                project.lock = Lock { userEmail, QStringLiteral("Me"), true,
                    QStringLiteral("lock-token-%1").arg(++m_tokens), 0 };
            project.lock->expiresAt = now() + lockLifetimeMilliseconds;
        }
        cloud::ZavovozCloudEditLockResponse reply;
        reply.acquired = project.lock->heldByCurrentUser;
        reply.lock = lockOf(project);
        return ok(cloud::json::write(reply));
    }
    if (suffix == QLatin1String("/lock") && method == "DELETE") {
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        if (project.lock && project.lock->heldByCurrentUser
            && request.value(QStringLiteral("lockToken")).toString() == project.lock->token)
            project.lock.reset();
        cloud::ZavovozCloudEditLockResponse reply;
        reply.released = true;
        return ok(cloud::json::write(reply));
    }
    if ((suffix == QLatin1String("/changes") && method == "POST")
        || (suffix == QLatin1String("/snapshot") && method == "PUT")) {
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        if (request.value(QStringLiteral("expectedVersion")).toInteger() != project.summary.latestVersion)
            return json(409, errorBody(QStringLiteral("version_conflict"), QStringLiteral("The project changed.")));
        const bool lockHeld = project.lock && project.lock->heldByCurrentUser && now() < project.lock->expiresAt
            && request.value(QStringLiteral("lockToken")).toString() == project.lock->token;
        if (!lockHeld)
            return json(
                423, errorBody(QStringLiteral("edit_lock_required"), QStringLiteral("Take the edit lock first.")));
        const qint64 version = project.summary.latestVersion + 1;
        cloud::ZavovozCloudSaveResponse reply;
        if (suffix == QLatin1String("/changes")) {
            cloud::ZavovozCloudChangeBatch batch;
            batch.version = version;
            batch.baseVersion = version - 1;
            batch.changeFormatVersion = request.value(QStringLiteral("changeFormatVersion")).toInteger();
            batch.projectSchemaVersion = request.value(QStringLiteral("projectSchemaVersion")).toInteger();
            const QJsonArray changes = request.value(QStringLiteral("changes")).toArray();
            for (const QJsonValue& change : changes)
                batch.payload.append(change.toObject());
            project.batches.append(batch);
            m_patches[project.summary.id].append(changes);
            ++project.patchesSinceSnapshot;
            reply.snapshotRequested = project.patchesBeforeSnapshotRequest > 0
                && project.patchesSinceSnapshot >= project.patchesBeforeSnapshotRequest;
        } else {
            project.snapshot = cloud::decodeCloudJson<cloud::ZavovozCloudSnapshotRequest>(
                QJsonValue(request.value(QStringLiteral("snapshot"))))
                                   .payload.workbook;
            project.snapshotVersion = version;
            project.batches.clear();
            project.patchesSinceSnapshot = 0;
            ++m_snapshots[project.summary.id];
        }
        project.summary.latestVersion = version;
        project.summary.updatedAt = now();
        reply.project = summaryOf(project);
        reply.savedVersion = version;
        return ok(cloud::json::write(reply));
    }
    // --- creating, renaming and sharing projects ---
    if (suffix.isEmpty() && method == "PATCH") {
        project.summary.name
            = storedName(QJsonDocument::fromJson(body).object().value(QStringLiteral("name")).toString());
        project.summary.updatedAt = now();
        return ok(QJsonObject { { QStringLiteral("project"), cloud::json::write(summaryOf(project)) } });
    }
    if (suffix == QLatin1String("/collaborators") && method == "GET")
        return ok(cloud::json::write(sharing.value(id)));
    if (suffix == QLatin1String("/invitations") && method == "POST") {
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        cloud::ZavovozCloudProjectInvitation invitation;
        invitation.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        invitation.email = request.value(QStringLiteral("email")).toString();
        invitation.role = request.value(QStringLiteral("role")).toString();
        invitation.status = QStringLiteral("pending");
        invitation.createdAt = invitation.updatedAt = now();
        sharing[id].invitations.append(invitation);
        return ok(cloud::json::write(sharing.value(id)));
    }
    return json(404, errorBody(QStringLiteral("not_found"), QStringLiteral("No such route.")));
}

FakeHttpServer::Answer FakeCloudProjectService::createdProjectAnswer(const QByteArray& body)
{
    if (!m_creationRefusals.isEmpty()) {
        const Refusal refusal = m_creationRefusals.takeFirst();
        return json(refusal.status, errorBody(refusal.code, refusal.message));
    }
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    Workbook workbook;
    try {
        workbook = cloud::decodeCloudJson<cloud::ZavovozCloudSnapshotRequest>(
            QJsonValue(request.value(QStringLiteral("snapshot"))))
                       .payload.workbook;
    } catch (const std::exception&) {
        return json(400, errorBody(QStringLiteral("invalid_request"), QStringLiteral("No snapshot.")));
    }
    const QUuid id = addProject(request.value(QStringLiteral("name")).toString(), workbook);
    Project& project = m_projects[id];
    project.summary.role = QStringLiteral("owner");
    project.summary.canManage = true;
    createdProject = id;
    cloud::ZavovozCloudProjectEnvelope reply;
    reply.project = summaryOf(project);
    cloud::ZavovozCloudVersionSnapshot snapshot;
    snapshot.version = project.snapshotVersion;
    snapshot.snapshotFormatVersion = 1;
    snapshot.projectSchemaVersion = 5;
    snapshot.payload.workbook = project.snapshot;
    reply.snapshot = snapshot;
    reply.changes = QList<cloud::ZavovozCloudChangeBatch> {};
    return json(200, envelope(cloud::json::write(reply)));
}

} // namespace zavovoz::testing
