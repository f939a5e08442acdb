/*
 * Decides which page a browse request stands for and which reader will read it. The address rules
 * go from the most explicit form down to a web search.
 */
#include "Automation/AutomationWebBrowsing.h"

#include "Automation/MockAutomationWebBrowser.h"
#include "Automation/URLSessionAutomationWebBrowser.h"
#include "Support/SelfCheckLaunch.h"
#include "Support/TextServices.h"

#include <QUrlQuery>

namespace zavovoz {

QUrl AutomationWebBrowsing::automationBrowserURL(const QString& request)
{
    const QUrl direct(request, QUrl::StrictMode);
    if (direct.isValid() && !direct.scheme().isEmpty())
        return direct;
    const QUrl secure(QStringLiteral("https://") + request, QUrl::StrictMode);
    // A dot alone does not make a domain: "node.js tutorial" has one, but the space makes the host
    // invalid, so it is searched.
    if (secure.isValid() && request.contains(QLatin1Char('.')) && !secure.host().isEmpty())
        return secure;
    QString endpoint = TextServices::trimmed(qEnvironmentVariable(searchURLVariable));
    if (endpoint.isEmpty())
        endpoint = QStringLiteral("https://html.duckduckgo.com/html/");
    QUrl search(endpoint);
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, and form decoding reads that as a space; encoded
    // first, "C++" goes out as C%2B%2B.
    query.addQueryItem(QStringLiteral("q"), QString::fromUtf8(QUrl::toPercentEncoding(request)));
    search.setQuery(query);
    return search;
}

std::unique_ptr<AutomationWebBrowsing> AutomationWebBrowsing::selected(const QStringList& arguments)
{
    if (qEnvironmentVariable(mockVariable) == QLatin1String("1") || isMockedSelfCheckLaunch(arguments))
        return std::make_unique<MockAutomationWebBrowser>();
    return std::make_unique<URLSessionAutomationWebBrowser>();
}

} // namespace zavovoz
