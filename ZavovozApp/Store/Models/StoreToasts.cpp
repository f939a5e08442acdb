#include "Store/Models/StoreToasts.h"

#include "Store/Models/CloudSessionModel.h"

#include <QFileInfo>

namespace zavovoz {

StoreToasts::StoreToasts(CloudSessionModel& session, StoreToastDelays delays, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_delays(delays)
{
    // A coarse timer may fire 5 % early; a toast stays its whole time.
    for (QTimer* timer : { &m_cloudToastClearing, &m_exportClearing }) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
}

void StoreToasts::showCloudToast(const QString& message, ZavovozCloudToast::Tone tone)
{
    m_cloudToastClearing.disconnect();
    m_cloudToastClearing.stop();
    const ZavovozCloudToast toast { QUuid::createUuid(), message, tone };
    m_session.setCloudToast(toast);
    if (tone == ZavovozCloudToast::Tone::progress)
        return;
    connect(&m_cloudToastClearing, &QTimer::timeout, this, [this, id = toast.id] {
        // Whoever replaced the toast meanwhile (another part of the store) keeps it.
        if (m_session.cloudToast() && m_session.cloudToast()->id == id)
            m_session.setCloudToast(std::nullopt);
    });
    m_cloudToastClearing.start(m_delays.cloudToast);
}

void StoreToasts::dismissCloudToast()
{
    m_cloudToastClearing.disconnect();
    m_cloudToastClearing.stop();
    m_session.setCloudToast(std::nullopt);
}

QUuid StoreToasts::beginFileExport(FileExportStatus::Kind kind, const QString& fileName)
{
    const auto id = QUuid::createUuid();
    setFileExportStatus(FileExportStatus { id, kind, fileName, FileExportStatus::Phase::exporting, std::nullopt });
    return id;
}

void StoreToasts::finishFileExport(const QUuid& id, const QUrl& fileURL)
{
    if (!m_fileExportStatus || m_fileExportStatus->id != id)
        return;
    FileExportStatus status = *m_fileExportStatus;
    status.phase = FileExportStatus::Phase::exported;
    status.fileURL = fileURL;
    status.fileName = QFileInfo(fileURL.path()).fileName();
    setFileExportStatus(status);
    m_exportClearing.disconnect();
    m_exportClearing.stop();
    connect(&m_exportClearing, &QTimer::timeout, this, [this, id] {
        if (m_fileExportStatus && m_fileExportStatus->id == id)
            setFileExportStatus(std::nullopt);
    });
    m_exportClearing.start(m_delays.exportedStatus);
}

void StoreToasts::failFileExport(const QUuid& id)
{
    if (m_fileExportStatus && m_fileExportStatus->id == id)
        setFileExportStatus(std::nullopt);
}

std::optional<QUrl> StoreToasts::exportedFileToReveal(const QUuid& id) const
{
    if (!m_fileExportStatus || m_fileExportStatus->id != id)
        return std::nullopt;
    return m_fileExportStatus->fileURL;
}

void StoreToasts::setFileExportStatus(const std::optional<FileExportStatus>& status)
{
    if (m_fileExportStatus == status)
        return;
    m_fileExportStatus = status;
    emit fileExportStatusChanged();
}

} // namespace zavovoz
