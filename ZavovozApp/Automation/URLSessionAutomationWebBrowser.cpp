#include "Automation/URLSessionAutomationWebBrowser.h"

#include "Automation/AutomationWebBrowserError.h"
#include "Support/StrictUTF8.h"
#include "Support/TextServices.h"
#include "Support/TransportError.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QStringDecoder>
#include <QThreadPool>
#include <exception>
#include <memory>

namespace zavovoz {

namespace {

QFuture<QString> browserFailure(const std::exception_ptr& failure)
{
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
    promise.start();
    promise.setException(failure);
    promise.finish();
    return future;
}

std::optional<QString> browserCharset(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (!trimmed.toLower().startsWith("charset="))
            continue;
        QByteArray name = trimmed.mid(8).trimmed();
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            return QString::fromLatin1(name);
    }
    return std::nullopt;
}

// A body cut at the cap may end inside a UTF-8 sequence; the broken tail is dropped so that the
// rest still reads as UTF-8.
QByteArray browserWithoutBrokenTail(const QByteArray& bytes)
{
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const uchar c = uchar(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? bytes.left(bytes.size() - back) : bytes;
    }
    return bytes;
}

// The text when the bytes are valid UTF-8 throughout (a broken sequence at the end included).
struct BrowserRead {
    QPromise<QString> promise;
    QByteArray body;
    bool truncated = false;
    bool cancelledByCaller = false;
};

void browserFinish(const std::shared_ptr<BrowserRead>& read, QNetworkReply& reply, const QUrl& requested)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!read->truncated && reply.error() != QNetworkReply::NoError && !status.isValid()) {
        const bool timedOut
            = reply.error() == QNetworkReply::TimeoutError || reply.error() == QNetworkReply::OperationCanceledError;
        read->promise.setException(std::make_exception_ptr(timedOut
                ? TransportError(TransportError::Kind::timedOut, QStringLiteral("The request timed out."))
                : TransportError(TransportError::Kind::connectionFailed, reply.errorString())));
        read->promise.finish();
        return;
    }
    const int code = status.isValid() ? status.toInt() : 0;
    if (!status.isValid() || code < 200 || code > 399) {
        read->promise.setException(
            std::make_exception_ptr(AutomationWebBrowserError(AutomationWebBrowserError::Kind::requestFailed)));
        read->promise.finish();
        return;
    }
    if (!read->truncated)
        read->body += reply.read(URLSessionAutomationWebBrowser::maximumBodyBytes - read->body.size());
    const QByteArray bytes = read->truncated ? browserWithoutBrokenTail(read->body) : read->body;
    read->body.clear();
    const std::optional<QString> charset = browserCharset(reply.rawHeader("Content-Type"));
    const QUrl url = reply.url().isEmpty() ? requested : reply.url();
    // Decoding and the digest scan the whole page: off the main thread.
    QThreadPool::globalInstance()->start([read, bytes, charset, url] {
        const QString html = URLSessionAutomationWebBrowser::decodeHTML(bytes, charset);
        read->promise.addResult(URLSessionAutomationWebBrowser::extract(html, url).formattedOutput());
        read->promise.finish();
    });
}

} // namespace

URLSessionAutomationWebBrowser::URLSessionAutomationWebBrowser() = default;

URLSessionAutomationWebBrowser::~URLSessionAutomationWebBrowser() = default;

QFuture<QString> URLSessionAutomationWebBrowser::browse(const QString& request)
{
    const QString trimmed = TextServices::trimmed(request);
    if (trimmed.isEmpty())
        return browserFailure(
            std::make_exception_ptr(AutomationWebBrowserError(AutomationWebBrowserError::Kind::emptyRequest)));
    const QUrl url = automationBrowserURL(trimmed);
    // Other schemes (file:, data:, ftp:) would hand local or odd content to the digest.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return browserFailure(
            std::make_exception_ptr(AutomationWebBrowserError(AutomationWebBrowserError::Kind::unsupportedURLScheme)));

    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(timeoutMilliseconds);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    networkRequest.setRawHeader("User-Agent", userAgent.toUtf8());
    networkRequest.setRawHeader("Accept", accept.toUtf8());

    auto read = std::make_shared<BrowserRead>();
    QFuture<QString> future = read->promise.future();
    read->promise.start();
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = m_network->get(networkRequest);
    reply->setReadBufferSize(256 * 1024);
    QObject::connect(reply, &QIODevice::readyRead, reply, [read, reply] {
        if (read->truncated)
            return;
        read->body += reply->read(maximumBodyBytes - read->body.size());
        if (read->body.size() >= maximumBodyBytes && reply->bytesAvailable() > 0) {
            // The cap is reached: the rest of the page is never read.
            read->truncated = true;
            reply->abort();
        }
    });
    auto* watcher = new QFutureWatcher<QString>(reply);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, reply, [read, reply] {
        read->cancelledByCaller = true;
        reply->abort();
    });
    watcher->setFuture(future);
    QObject::connect(reply, &QNetworkReply::finished, reply, [read, reply, url] {
        reply->deleteLater();
        if (read->cancelledByCaller || read->promise.isCanceled()) {
            read->promise.finish();
            return;
        }
        browserFinish(read, *reply, url);
    });
    return future;
}

QString URLSessionAutomationWebBrowser::decodeHTML(
    const QByteArray& bytes, const std::optional<QString>& textEncodingName)
{
    if (textEncodingName) {
        const QByteArray name = textEncodingName->toLatin1();
        const std::optional<QStringConverter::Encoding> builtIn = QStringConverter::encodingForName(name.constData());
        if (builtIn == QStringConverter::Utf8) {
            if (std::optional<QString> text = strictUTF8(bytes))
                return *text;
        } else {
            QStringDecoder declared(name.constData());
            if (declared.isValid()) {
                QString text = declared(bytes);
                if (!declared.hasError())
                    return text;
            }
        }
    }
    if (std::optional<QString> text = strictUTF8(bytes))
        return *text;
    if (textEncodingName)
        return {};
    return QString::fromLatin1(bytes);
}

} // namespace zavovoz
