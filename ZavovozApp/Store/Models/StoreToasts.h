#pragma once
// The values a window's toasts show and the timers that clear them: the cloud toast (kept in the
// cloud session model) and the export status. A new value replaces the old one under a new id;
// a clearing fires only while its value is still the one shown. Owned by its store; main thread.

#include "Store/Models/FileExportStatus.h"
#include "Store/Models/ZavovozCloudToast.h"

#include <QObject>
#include <QTimer>
#include <chrono>

namespace zavovoz {

class CloudSessionModel;

// How long a result toast and a finished export stay shown.
struct StoreToastDelays {
    std::chrono::milliseconds cloudToast { 4000 };
    std::chrono::milliseconds exportedStatus { 8000 };
};

class StoreToasts : public QObject {
    Q_OBJECT
public:
    // `session` outlives this object (both belong to one store).
    explicit StoreToasts(CloudSessionModel& session, StoreToastDelays delays = {}, QObject* parent = nullptr);

    // A new cloud toast; one that is not `progress` clears itself after the cloud delay.
    void showCloudToast(const QString& message, ZavovozCloudToast::Tone tone);
    // The cloud toast goes at once, and its pending clearing with it.
    void dismissCloudToast();

    const std::optional<FileExportStatus>& fileExportStatus() const { return m_fileExportStatus; }
    // A running export under a new id, which the two calls below name.
    QUuid beginFileExport(FileExportStatus::Kind kind, const QString& fileName);
    // The export wrote `fileURL`: shown with that file's name, cleared after the export delay.
    void finishFileExport(const QUuid& id, const QUrl& fileURL);
    // The export failed: its status goes at once.
    void failFileExport(const QUuid& id);
    // The file to show in the file manager for the toast of `id`, while it is still the one shown.
    std::optional<QUrl> exportedFileToReveal(const QUuid& id) const;

    // The store reported a status text, a repeat of the one it holds included (its own signal
    // tells changes only): each report is shown again.
    void noteStatusReported() { emit statusReported(); }
    // A later outcome of the action the last report told of ended that report without one of
    // its own: the save state tells it (a save that came through after a failed one).
    void noteStatusReportEnded() { emit statusReportEnded(); }

signals:
    void fileExportStatusChanged();
    void statusReported();
    void statusReportEnded();

private:
    void setFileExportStatus(const std::optional<FileExportStatus>& status);

    CloudSessionModel& m_session;
    StoreToastDelays m_delays;
    std::optional<FileExportStatus> m_fileExportStatus;
    QTimer m_cloudToastClearing;
    QTimer m_exportClearing;
};

} // namespace zavovoz
