#include "Automation/FetchedHeadlessPage.h"

#include "Automation/AutomationWebBrowserError.h"
#include "Automation/URLSessionAutomationWebBrowser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

#include <utility>

namespace zavovoz {

FetchedHeadlessPage::FetchedHeadlessPage(std::function<qint64()> clock)
    : m_clock(std::move(clock))
{
}

FetchedHeadlessPage::~FetchedHeadlessPage() { stopLoading(); }

void FetchedHeadlessPage::setDelegate(Delegate* delegate) { m_delegate = delegate; }

void FetchedHeadlessPage::load(const QUrl& url, int timeoutMilliseconds)
{
    // The read keeps the network reader's own time-out, which is the page's.
    (void)timeoutMilliseconds;
    stopLoading();
    m_extraction.reset();
    m_read = URLSessionAutomationWebBrowser::read(url, this, m_clock, &FetchedHeadlessPage::extractionJSON);
    // Told from the event loop: the read may end inside its own exchange's reading, which the
    // delegate may end by letting this page go.
    m_read.then(this, [this](const QFuture<QString>& read) {
        QMetaObject::invokeMethod(
            this,
            [this, read] {
                try {
                    m_extraction = read.result();
                } catch (...) {
                    if (m_delegate)
                        m_delegate->pageDidFailLoading(std::current_exception());
                    return;
                }
                if (m_delegate)
                    m_delegate->pageDidFinishLoading();
            },
            Qt::QueuedConnection);
    });
}

void FetchedHeadlessPage::stopLoading()
{
    if (m_read.isValid() && !m_read.isFinished())
        m_read.cancel();
}

QFuture<QVariant> FetchedHeadlessPage::evaluate(const QString& script)
{
    (void)script;
    QPromise<QVariant> promise;
    QFuture<QVariant> future = promise.future();
    promise.start();
    if (m_extraction)
        promise.addResult(QVariant(*m_extraction));
    else
        promise.setException(
            std::make_exception_ptr(AutomationWebBrowserError(AutomationWebBrowserError::Kind::extractionFailed)));
    promise.finish();
    return future;
}

QString FetchedHeadlessPage::extractionJSON(const QString& html, const QUrl& url)
{
    // The script takes drawings away before it reads the page, as it does scripts and styles.
    QString shown = URLSessionAutomationWebBrowser::withoutElements(html, QLatin1String("svg"));
    shown = URLSessionAutomationWebBrowser::withoutElements(shown, QLatin1String("canvas"));
    const AutomationBrowserExtraction digest = URLSessionAutomationWebBrowser::extract(shown, url);
    QJsonArray links;
    for (const AutomationBrowserExtraction::Link& link : digest.links) {
        const QString text = link.text.simplified();
        const QString href = url.resolved(QUrl(link.href)).toString(QUrl::FullyEncoded);
        if (!text.isEmpty() && !href.isEmpty())
            links.append(QJsonObject { { QStringLiteral("text"), text }, { QStringLiteral("href"), href } });
    }
    const QJsonObject extraction { { QStringLiteral("title"), digest.title }, { QStringLiteral("url"), digest.url },
        { QStringLiteral("text"), digest.text.simplified() }, { QStringLiteral("links"), links } };
    return QString::fromUtf8(QJsonDocument(extraction).toJson(QJsonDocument::Compact));
}

} // namespace zavovoz
