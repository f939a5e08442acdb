#pragma once
// Downloads one model file from its source URL into a destination file and delivers exactly
// one result: success once the whole body is on disk, or the failure. A destination that
// already holds the start of the file is resumed with a range request when the server agrees;
// otherwise it is written anew. The transfer never writes past the expected size. Main thread;
// owned by the installer while the download runs.

#include "Support/ZavovozError.h"

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace zavovoz {

// The failure of a download that was cancelled.
class ModelDownloadCancelled : public ZavovozError {
public:
    ModelDownloadCancelled();
};

// True for a cancelled download or a cancelled calling task.
bool isDownloadCancellation(const std::exception_ptr& failure);

class ModelDownloadSession : public QObject {
public:
    // The bytes on disk so far and the total (the server's, else the expected size), or none.
    using ProgressHandler = std::function<void(qint64 written, std::optional<qint64> total)>;
    // No failure for success.
    using Completion = std::function<void(std::exception_ptr failure)>;

    ModelDownloadSession(QUrl sourceURL, QString destinationURL, std::optional<qint64> expectedBytes,
        ProgressHandler progressHandler, QObject* parent = nullptr);
    ~ModelDownloadSession() override;

    const QUrl& sourceURL() const { return m_sourceURL; }
    const QString& destinationURL() const { return m_destinationURL; }
    const std::optional<qint64>& expectedBytes() const { return m_expectedBytes; }
    // Where the finished file is: the destination once the whole body is there.
    const std::optional<QString>& downloadedLocation() const { return m_downloadedLocation; }
    bool didFinish() const { return m_didFinish; }
    // A transfer runs and can be cancelled.
    bool hasTask() const { return m_reply != nullptr; }

    // Starts the transfer on `network`; `completion` runs once, on the main thread.
    void start(QNetworkAccessManager& network, Completion completion);
    // The result becomes ModelDownloadCancelled; nothing happens after the result.
    void cancel();

private:
    void onMetaData();
    void onReadyRead();
    void reportProgress();
    void onFinished();
    void fail(const QString& message);
    void finish(std::exception_ptr failure);

    const QUrl m_sourceURL;
    const QString m_destinationURL;
    const std::optional<qint64> m_expectedBytes;
    const ProgressHandler m_progressHandler;
    Completion m_completion;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    // The bytes already on disk when the request was made.
    qint64 m_resumeOffset = 0;
    qint64 m_written = 0;
    // Where this response's body starts in the file.
    qint64 m_bodyStart = 0;
    std::optional<qint64> m_announcedTotal;
    bool m_bodyAccepted = false;
    bool m_cancelled = false;
    std::optional<QString> m_failure;
    std::optional<QString> m_downloadedLocation;
    bool m_didFinish = false;
};

namespace ModelDownloadMessages {
inline constexpr auto didNotFinish = "The Local AI download did not finish correctly.";
} // namespace ModelDownloadMessages

} // namespace zavovoz
