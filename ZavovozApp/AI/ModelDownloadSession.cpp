#include "AI/ModelDownloadSession.h"

#include "AI/CancellationToken.h"
#include "AI/LocalAIError.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <unistd.h>

namespace zavovoz {

ModelDownloadCancelled::ModelDownloadCancelled()
    : ZavovozError(QStringLiteral("The Local AI download was cancelled."))
{
}

bool isDownloadCancellation(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ModelDownloadCancelled&) {
        return true;
    } catch (const GenerationCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

ModelDownloadSession::ModelDownloadSession(QUrl sourceURL, QString destinationURL, std::optional<qint64> expectedBytes,
    ProgressHandler progressHandler, QObject* parent)
    : QObject(parent)
    , m_sourceURL(std::move(sourceURL))
    , m_destinationURL(std::move(destinationURL))
    , m_expectedBytes(expectedBytes)
    , m_progressHandler(std::move(progressHandler))
    , m_file(m_destinationURL)
{
}

ModelDownloadSession::~ModelDownloadSession()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void ModelDownloadSession::start(QNetworkAccessManager& network, Completion completion)
{
    m_completion = std::move(completion);
    const QFileInfo existing(m_destinationURL);
    m_resumeOffset = existing.isFile() ? existing.size() : 0;
    // A file longer than the model cannot be its start.
    if (m_expectedBytes && m_resumeOffset > *m_expectedBytes)
        m_resumeOffset = 0;
    QNetworkRequest request(m_sourceURL);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (m_resumeOffset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resumeOffset) + '-');
    m_reply = network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ModelDownloadSession::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelDownloadSession::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ModelDownloadSession::onFinished);
}

void ModelDownloadSession::cancel()
{
    if (m_didFinish || !m_reply)
        return;
    m_cancelled = true;
    m_reply->abort();
}

void ModelDownloadSession::onMetaData()
{
    if (m_bodyAccepted || m_failure || !m_reply)
        return;
    const QVariant statusValue = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid())
        return;
    const int status = statusValue.toInt();
    if (status >= 300 && status < 400)
        return; // the redirect's own headers; the target's follow
    if (status == 416 && m_expectedBytes && m_resumeOffset == *m_expectedBytes) {
        // The whole file was already there: nothing is left to fetch.
        m_bodyAccepted = true;
        m_written = m_resumeOffset;
        return;
    }
    if (status != 200 && status != 206) {
        fail(QStringLiteral("The model could not be downloaded (HTTP status %1).").arg(status));
        return;
    }
    bool append = false;
    if (status == 206) {
        // Only a range that starts where the file ends continues it.
        static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-"));
        const QRegularExpressionMatch match = range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range")));
        if (!match.hasMatch() || match.captured(1).toLongLong() != m_resumeOffset) {
            fail(QString::fromLatin1(ModelDownloadMessages::didNotFinish));
            return;
        }
        append = true;
    }
    m_file.setFileName(m_destinationURL);
    if (!m_file.open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("The model file could not be written: %1").arg(m_file.errorString()));
        return;
    }
    m_written = append ? m_resumeOffset : 0;
    m_bodyStart = m_written;
    // The server counts the bytes of this response; a resumed file had the rest already.
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (length > 0)
        m_announcedTotal = m_bodyStart + length;
    m_bodyAccepted = true;
    reportProgress();
}

void ModelDownloadSession::onReadyRead()
{
    if (!m_reply)
        return;
    if (!m_bodyAccepted || !m_file.isOpen() || m_failure) {
        m_reply->readAll();
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    if (m_expectedBytes && m_written + chunk.size() > *m_expectedBytes) {
        fail(QStringLiteral("The downloaded model file is larger than expected."));
        return;
    }
    if (m_file.write(chunk) != chunk.size()) {
        fail(QStringLiteral("The model file could not be written: %1").arg(m_file.errorString()));
        return;
    }
    m_written += chunk.size();
    reportProgress();
}

void ModelDownloadSession::reportProgress()
{
    if (!m_progressHandler)
        return;
    m_progressHandler(m_written, m_announcedTotal ? m_announcedTotal : m_expectedBytes);
}

void ModelDownloadSession::fail(const QString& message)
{
    if (m_failure)
        return;
    m_failure = message;
    // Not from inside the reply's own signal: the reply ends on the next turn of the loop.
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void ModelDownloadSession::onFinished()
{
    QNetworkReply* const reply = m_reply;
    if (!reply)
        return;
    if (reply->isOpen())
        onReadyRead();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    bool flushed = true;
    if (m_file.isOpen()) {
        // The bytes reach the disk before the installer checks and moves the file.
        flushed = m_file.flush() && ::fsync(m_file.handle()) == 0;
        m_file.close();
    }
    m_reply = nullptr;
    reply->deleteLater();
    if (m_cancelled) {
        finish(std::make_exception_ptr(ModelDownloadCancelled()));
        return;
    }
    if (m_failure) {
        finish(std::make_exception_ptr(LocalAIError::runtimeFailed(*m_failure)));
        return;
    }
    if (error != QNetworkReply::NoError) {
        // The network's own words say what went wrong, not what to do about it; a download
        // tried again carries on from what it has.
        QString reason = errorText;
        while (reason.endsWith(u'.'))
            reason.chop(1);
        finish(std::make_exception_ptr(LocalAIError::runtimeFailed(
            QStringLiteral("The model could not be downloaded: %1. Check the internet connection and try again.")
                .arg(reason))));
        return;
    }
    if (!m_bodyAccepted || !flushed) {
        finish(std::make_exception_ptr(
            LocalAIError::runtimeFailed(QString::fromLatin1(ModelDownloadMessages::didNotFinish))));
        return;
    }
    m_downloadedLocation = m_destinationURL;
    finish(nullptr);
}

void ModelDownloadSession::finish(std::exception_ptr failure)
{
    if (m_didFinish)
        return;
    m_didFinish = true;
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(std::move(failure));
}

} // namespace zavovoz
