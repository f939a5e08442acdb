#include "Automation/MockAutomationWebBrowser.h"

#include <QFuture>

namespace zavovoz {

QString MockAutomationWebBrowser::answer(const QString& request)
{
    // The request goes in verbatim, as self-checks compare it.
    return QStringLiteral("Browser result\nURL: https://search.example.com/search?q=") + request
        + QStringLiteral("\nTitle: Mock browser result\n\nContent:\nMock browser response for ") + request
        + QLatin1Char('.');
}

QFuture<QString> MockAutomationWebBrowser::browse(const QString& request)
{
    return QtFuture::makeReadyFuture(answer(request));
}

} // namespace zavovoz
