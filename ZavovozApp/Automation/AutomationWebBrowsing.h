#pragma once
// What reads a browse request (an address or a few search words) into a page digest: the
// mock of self-checks, the network reader, or the rendered-page reader. Main thread.

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace zavovoz {

class AutomationWebBrowsing {
public:
    static constexpr char mockVariable[] = "ZAVOVOZ_WEB_BROWSER_USE_MOCK";
    // The web search endpoint (the "/html/" page of the search service), so tests reach a fake.
    static constexpr char searchURLVariable[] = "ZAVOVOZ_WEB_SEARCH_URL";
    static constexpr int timeoutMilliseconds = 20000;

    virtual ~AutomationWebBrowsing() = default;
    // The digest text. Fails with AutomationWebBrowserError or the transport's TransportError;
    // cancelling the future ends the read.
    virtual QFuture<QString> browse(const QString& request) = 0;

    // The page to read for a trimmed, non-empty request: an address with a scheme as it is, a
    // bare domain over https, anything else as a web search with the query key q.
    static QUrl automationBrowserURL(const QString& request);
    // The mock when the mock setting is "1" or a self-check runs, else the network reader.
    static std::unique_ptr<AutomationWebBrowsing> selected(const QStringList& arguments);
};

} // namespace zavovoz
