#include "Automation/WebKitAutomationWebBrowser.h"

#include "Automation/AutomationBrowserExtraction.h"
#include "Automation/AutomationWebBrowserError.h"
#include "Automation/FetchedHeadlessPage.h"
#include "Support/TextServices.h"

#include <QFutureWatcher>
#include <utility>

namespace zavovoz {

namespace {

QFuture<QString> renderedFailure(AutomationWebBrowserError::Kind kind)
{
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(AutomationWebBrowserError(kind)));
    promise.finish();
    return future;
}

} // namespace

const QString WebKitAutomationWebBrowser::extractionScript = QStringLiteral(R"js((() => {
  document.querySelectorAll('script, style, noscript, svg, canvas').forEach((element) => element.remove());
  const fold = (text) => (text || '').replace(/\s+/g, ' ').trim();
  const links = Array.from(document.querySelectorAll('a[href]')).slice(0, 20)
    .map((anchor) => ({ text: fold(anchor.innerText || anchor.textContent || ''), href: anchor.href || '' }))
    .filter((link) => link.text.length > 0 && link.href.length > 0);
  return JSON.stringify({
    title: document.title || '',
    url: String(document.location),
    text: document.body ? fold(document.body.innerText) : '',
    links: links
  });
})())js");

WebKitAutomationWebBrowser::WebKitAutomationWebBrowser(AutomationHeadlessPageFactory pageFactory,
    int loadTimeoutMilliseconds, int settleDelayMilliseconds, QObject* parent)
    : QObject(parent)
    , m_pageFactory(pageFactory ? std::move(pageFactory)
                                : AutomationHeadlessPageFactory([] { return std::make_unique<FetchedHeadlessPage>(); }))
    , m_loadTimeoutMilliseconds(loadTimeoutMilliseconds)
    , m_settleDelayMilliseconds(settleDelayMilliseconds)
{
    m_timeout.setSingleShot(true);
    m_settle.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        finishLoad(std::make_exception_ptr(AutomationWebBrowserError(AutomationWebBrowserError::Kind::timeout)));
    });
    connect(&m_settle, &QTimer::timeout, this, &WebKitAutomationWebBrowser::extractPage);
}

WebKitAutomationWebBrowser::~WebKitAutomationWebBrowser()
{
    // A read outlived by its reader ends as cancelled, never as a success without a digest.
    if (m_promise) {
        m_promise->future().cancel();
        end(nullptr);
    }
}

QFuture<QString> WebKitAutomationWebBrowser::browse(const QString& request)
{
    const QString trimmed = TextServices::trimmed(request);
    if (trimmed.isEmpty())
        return renderedFailure(AutomationWebBrowserError::Kind::emptyRequest);
    const QUrl url = automationBrowserURL(trimmed);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return renderedFailure(AutomationWebBrowserError::Kind::unsupportedURLScheme);
    if (m_page)
        return renderedFailure(AutomationWebBrowserError::Kind::requestFailed);

    m_promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = m_promise->future();
    m_promise->start();
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::canceled, this, [this, promise = m_promise] {
        if (m_promise == promise)
            end(nullptr);
    });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);

    m_page = m_pageFactory();
    m_page->setDelegate(this);
    m_loadPending = true;
    m_timeout.start(m_loadTimeoutMilliseconds);
    m_page->load(url, timeoutMilliseconds);
    return future;
}

void WebKitAutomationWebBrowser::pageDidFinishLoading() { finishLoad(nullptr); }

void WebKitAutomationWebBrowser::pageDidFailLoading(std::exception_ptr error) { finishLoad(std::move(error)); }

void WebKitAutomationWebBrowser::finishLoad(std::exception_ptr error)
{
    if (!m_loadPending)
        return;
    m_loadPending = false;
    m_timeout.stop();
    if (error) {
        end(std::move(error));
        return;
    }
    m_settle.start(m_settleDelayMilliseconds);
}

void WebKitAutomationWebBrowser::extractPage()
{
    if (!m_page || !m_promise)
        return;
    const std::shared_ptr<QPromise<QString>> promise = m_promise;
    m_page->evaluate(extractionScript).then(this, [this, promise](const QFuture<QVariant>& evaluated) {
        if (m_promise != promise)
            return;
        try {
            const QVariant value = evaluated.result();
            if (value.typeId() != QMetaType::QString)
                throw AutomationWebBrowserError(AutomationWebBrowserError::Kind::extractionFailed);
            const QString digest = AutomationBrowserExtraction::fromJSON(value.toString().toUtf8()).formattedOutput();
            promise->addResult(digest);
            end(nullptr);
        } catch (...) {
            end(std::current_exception());
        }
    });
}

void WebKitAutomationWebBrowser::end(std::exception_ptr error)
{
    m_loadPending = false;
    m_timeout.stop();
    m_settle.stop();
    if (m_page) {
        m_page->stopLoading();
        m_page->setDelegate(nullptr);
        m_page.reset();
    }
    const std::shared_ptr<QPromise<QString>> promise = std::exchange(m_promise, nullptr);
    if (!promise)
        return;
    if (error)
        promise->setException(error);
    promise->finish();
}

} // namespace zavovoz
