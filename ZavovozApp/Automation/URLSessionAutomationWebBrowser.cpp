#include "Automation/URLSessionAutomationWebBrowser.h"

#include "Automation/AutomationWebBrowserError.h"
#include "Support/StrictUTF8.h"
#include "Support/TextServices.h"
#include "Support/TransportError.h"

#include "Support/BoundedHTTPExchange.h"

#include <QFutureWatcher>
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

// One read on its way through its redirects.
struct BrowserRead {
    QPromise<QString> promise;
    URLSessionAutomationWebBrowser::PageDigest digest;
    QUrl url;
    int redirects = 0;
    std::function<qint64()> clock;
    // The whole read, its redirects included, ends by this time of `clock`.
    qint64 endsAt = 0;
};

void browserFail(BrowserRead& read, const std::exception_ptr& failure)
{
    read.promise.setException(failure);
    read.promise.finish();
}

void browserSend(const std::shared_ptr<BrowserRead>& read, QObject* owner);

void browserFinish(const std::shared_ptr<BrowserRead>& read, const BoundedHTTPAnswer& answer, QObject* owner)
{
    using End = BoundedHTTPAnswer::End;
    switch (answer.end) {
    case End::answered:
        break;
    case End::cancelled:
        read->promise.finish();
        return;
    case End::silent:
    case End::pastDeadline:
        browserFail(*read,
            std::make_exception_ptr(
                TransportError(TransportError::Kind::timedOut, QStringLiteral("The request timed out."))));
        return;
    case End::failed:
        browserFail(
            *read, std::make_exception_ptr(TransportError(TransportError::Kind::connectionFailed, answer.errorString)));
        return;
    case End::notHTTP:
    case End::tooLarge:
        browserFail(
            *read, std::make_exception_ptr(AutomationWebBrowserError(AutomationWebBrowserError::Kind::requestFailed)));
        return;
    }
    if (read->redirects < URLSessionAutomationWebBrowser::maximumRedirects) {
        if (const std::optional<QUrl> target = answer.redirectTarget(read->url)) {
            read->url = *target;
            ++read->redirects;
            browserSend(read, owner);
            return;
        }
    }
    if (answer.status < 200 || answer.status > 399) {
        browserFail(
            *read, std::make_exception_ptr(AutomationWebBrowserError(AutomationWebBrowserError::Kind::requestFailed)));
        return;
    }
    const QByteArray bytes = answer.cut ? browserWithoutBrokenTail(answer.body) : answer.body;
    const std::optional<QString> charset = browserCharset(answer.header("Content-Type").value_or(QByteArray()));
    const QUrl url = read->url;
    // Decoding and the digest scan the whole page: off the main thread.
    QThreadPool::globalInstance()->start([read, bytes, charset, url] {
        read->promise.addResult(read->digest(URLSessionAutomationWebBrowser::decodeHTML(bytes, charset), url));
        read->promise.finish();
    });
}

void browserSend(const std::shared_ptr<BrowserRead>& read, QObject* owner)
{
    BoundedHTTPRequest request;
    request.url = read->url;
    request.headers = { { QByteArrayLiteral("User-Agent"), URLSessionAutomationWebBrowser::userAgent.toUtf8() },
        { QByteArrayLiteral("Accept"), URLSessionAutomationWebBrowser::accept.toUtf8() } };
    BoundedHTTPLimits limits;
    limits.answerBytes = URLSessionAutomationWebBrowser::maximumBodyBytes;
    limits.past = BoundedHTTPLimits::Past::keepFirst;
    limits.silenceMilliseconds = AutomationWebBrowsing::timeoutMilliseconds;
    limits.totalMilliseconds = std::max<qint64>(0, read->endsAt - read->clock());
    limits.clock = read->clock;
    auto* exchange = new BoundedHTTPExchange(std::move(request), std::move(limits), owner);
    // Cancelling the caller's future ends the read.
    auto* watcher = new QFutureWatcher<QString>(exchange);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, exchange, [exchange] { exchange->cancel(); });
    watcher->setFuture(read->promise.future());
    exchange->start([read, exchange, owner](const BoundedHTTPAnswer& answer) {
        exchange->deleteLater();
        if (read->promise.isCanceled())
            read->promise.finish();
        else
            browserFinish(read, answer, owner);
    });
}

} // namespace

URLSessionAutomationWebBrowser::URLSessionAutomationWebBrowser(std::function<qint64()> clock)
    : m_reads(std::make_unique<QObject>())
    , m_clock(clock ? std::move(clock) : std::function<qint64()>(BoundedHTTPExchange::steadyMilliseconds))
{
}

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

    return read(url, m_reads.get(), m_clock,
        [](const QString& html, const QUrl& page) { return extract(html, page).formattedOutput(); });
}

QFuture<QString> URLSessionAutomationWebBrowser::read(
    const QUrl& url, QObject* owner, const std::function<qint64()>& clock, PageDigest digest)
{
    auto read = std::make_shared<BrowserRead>();
    QFuture<QString> future = read->promise.future();
    read->promise.start();
    read->digest = std::move(digest);
    read->url = url;
    read->clock = clock ? clock : std::function<qint64()>(BoundedHTTPExchange::steadyMilliseconds);
    read->endsAt = read->clock() + totalTimeouts * qint64(timeoutMilliseconds);
    browserSend(read, owner);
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
