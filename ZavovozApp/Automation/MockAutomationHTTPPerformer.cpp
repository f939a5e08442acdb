#include "Automation/MockAutomationHTTPPerformer.h"

#include "Support/TextServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <exception>

namespace zavovoz {

namespace {

// A JSON string literal as the JSON writer writes it, so that quotes, backslashes and line
// breaks in the body keep the echo valid JSON.
QString mockJsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QUrl MockAutomationHTTPPerformer::exampleURL() { return QUrl(QStringLiteral("https://example.com/mock")); }

AutomationHTTPResponse MockAutomationHTTPPerformer::answer(const AutomationHTTPRequest& request)
{
    (void)request.validatedHeaders();
    const QString trimmed = TextServices::trimmed(request.url);
    QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid())
        url = exampleURL();
    const QString method = rawValue(request.method);
    const QString body = QStringLiteral("{\n  \"ok\": true,\n  \"method\": ") + mockJsonString(method)
        + QStringLiteral(",\n  \"url\": ") + mockJsonString(url.toString(QUrl::FullyEncoded))
        + QStringLiteral(",\n  \"body\": ") + mockJsonString(request.body) + QStringLiteral("\n}");
    return { url, 200, QStringLiteral("application/json"), body };
}

QFuture<AutomationHTTPResponse> MockAutomationHTTPPerformer::perform(const AutomationHTTPRequest& request) const
{
    QPromise<AutomationHTTPResponse> promise;
    QFuture<AutomationHTTPResponse> future = promise.future();
    promise.start();
    try {
        promise.addResult(answer(request));
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return future;
}

} // namespace zavovoz
