#include "Store/Cloud/KeptCloudFlushFiles.h"

#include "Store/Cloud/CloudDiskQueue.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace zavovoz {

namespace {

// The kept flushes some window of this process holds, by file: another window leaves them.
QSet<QString>& claimedByThisProcess()
{
    static QSet<QString> claimed;
    return claimed;
}

QByteArray flushJson(const PendingCloudFlush& flush)
{
    return QJsonDocument(QJsonObject {
                             { QStringLiteral("projectID"), flush.projectID.toString(QUuid::WithoutBraces) },
                             { QStringLiteral("projectName"), flush.projectName },
                             { QStringLiteral("expectedVersion"), flush.expectedVersion },
                             { QStringLiteral("recoveryCopyKept"), flush.recoveryCopyKept },
                             { QStringLiteral("workbook"), flush.workbook.toJson() },
                         })
        .toJson(QJsonDocument::Compact);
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
    claimedByThisProcess().remove(path);
    m_claimed.remove(path);
    CloudDiskQueue::shared().enqueue([path] { QFile::remove(path); });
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
