#include "Store/Cloud/KeptCloudFlushFiles.h"

#include "Store/Cloud/CloudDiskQueue.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

namespace zavovoz {

namespace {

// The kept flushes some window of this process holds, by file: another window leaves them. A
// file being removed stays claimed until it is gone, so no window takes it up meanwhile.
class ProcessClaims {
public:
    // Every claim is numbered, so that a removal lets go only of the claim it was asked under.
    quint64 insert(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        m_paths.insert(path, ++m_claims);
        return m_claims;
    }
    quint64 current(const QString& path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_paths.value(path);
    }
    void remove(const QString& path, std::optional<quint64> claim = std::nullopt)
    {
        QMutexLocker lock(&m_mutex);
        if (!claim || m_paths.value(path) == *claim)
            m_paths.remove(path);
    }
    bool contains(const QString& path) const
    {
        QMutexLocker lock(&m_mutex);
        return m_paths.contains(path);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, quint64> m_paths;
    quint64 m_claims = 0;
};

ProcessClaims& claimedByThisProcess()
{
    static ProcessClaims claimed;
    return claimed;
}

QByteArray flushJson(const PendingCloudFlush& flush)
{
    QJsonObject object {
        { QStringLiteral("projectID"), flush.projectID.toString(QUuid::WithoutBraces) },
        { QStringLiteral("projectName"), flush.projectName },
        { QStringLiteral("expectedVersion"), flush.expectedVersion },
        { QStringLiteral("recoveryCopyKept"), flush.recoveryCopyKept },
        { QStringLiteral("workbook"), flush.workbook.toJson() },
    };
    // The next run meets the service holding one of these just as this one would.
    if (!flush.unansweredWorkbooks.isEmpty()) {
        QJsonArray unanswered;
        for (const Workbook& workbook : flush.unansweredWorkbooks)
            unanswered.append(workbook.toJson());
        object.insert(QStringLiteral("unansweredWorkbooks"), unanswered);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PendingCloudFlush> flushFromJson(const QByteArray& bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    PendingCloudFlush flush;
    flush.projectID = QUuid(object.value(QStringLiteral("projectID")).toString());
    if (flush.projectID.isNull() || !object.value(QStringLiteral("workbook")).isObject())
        return std::nullopt;
    try {
        flush.workbook = Workbook::fromJson(object.value(QStringLiteral("workbook")));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    flush.projectName = object.value(QStringLiteral("projectName")).toString();
    flush.expectedVersion = object.value(QStringLiteral("expectedVersion")).toInteger();
    flush.recoveryCopyKept = object.value(QStringLiteral("recoveryCopyKept")).toBool();
    // Files of earlier runs have none; one that cannot be read is only not compared.
    for (const QJsonValue& unanswered : object.value(QStringLiteral("unansweredWorkbooks")).toArray()) {
        try {
            flush.unansweredWorkbooks.append(Workbook::fromJson(unanswered));
        } catch (const std::exception&) {
        }
    }
    flush.dirtySet.requiresFullSave = true;
    return flush;
}

} // namespace

KeptCloudFlushFiles::KeptCloudFlushFiles(QString folder)
    : m_folder(std::move(folder))
{
}

KeptCloudFlushFiles::~KeptCloudFlushFiles()
{
    for (const QString& path : std::as_const(m_claimed))
        claimedByThisProcess().remove(path);
}

QString KeptCloudFlushFiles::pathOf(const QUuid& projectID) const
{
    return QDir(m_folder).filePath(projectID.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"));
}

void KeptCloudFlushFiles::claim(const QString& path)
{
    claimedByThisProcess().insert(path);
    m_claimed.insert(path);
}

QFuture<void> KeptCloudFlushFiles::write(const PendingCloudFlush& flush)
{
    if (m_folder.isEmpty())
        return QFuture<void>();
    const QString path = pathOf(flush.projectID);
    claim(path);
    return CloudDiskQueue::shared().enqueue([folder = m_folder, path, flush] {
        if (!QDir().mkpath(folder))
            return;
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(flushJson(flush));
            file.commit();
        }
    });
}

void KeptCloudFlushFiles::remove(const QUuid& projectID)
{
    if (m_folder.isEmpty())
        return;
    const QString path = pathOf(projectID);
    m_claimed.remove(path);
    // A flush of the project written after this removal was asked for keeps its claim.
    CloudDiskQueue::shared().enqueue([path, claim = claimedByThisProcess().current(path)] {
        QFile::remove(path);
        claimedByThisProcess().remove(path, claim);
    });
}

QList<PendingCloudFlush> KeptCloudFlushFiles::claimLeftByEarlierRuns(const std::function<bool(const QUuid&)>& skip)
{
    QList<PendingCloudFlush> left;
    if (m_folder.isEmpty())
        return left;
    const QDir folder(m_folder);
    const QStringList names = folder.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (claimedByThisProcess().contains(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<PendingCloudFlush> flush = flushFromJson(file.readAll());
        if (!flush || pathOf(flush->projectID) != path || skip(flush->projectID))
            continue;
        claim(path);
        left.append(*flush);
    }
    return left;
}

} // namespace zavovoz
