/*
 * Builds the exceptions for a failed HTTP step and composes the sentence the user sees at
 * construction. Kinds without data get a fixed sentence through the public constructor, while the
 * two kinds that carry data come from named factories, which write the sentence from that data.
 * Both routes end in the private constructor, which hands the finished sentence to the base class.
 */
#include "Automation/AutomationHTTPRequestError.h"

#include "Support/TextServices.h"

#include <utility>

namespace zavovoz {

namespace {

QString httpErrorDescription(AutomationHTTPRequestError::Kind kind)
{
    using Kind = AutomationHTTPRequestError::Kind;
    switch (kind) {
    case Kind::emptyURL:
        return QStringLiteral("HTTP URL is empty");
    case Kind::invalidURL:
        return QStringLiteral("HTTP URL is invalid");
    case Kind::unsupportedURLScheme:
        return QStringLiteral("HTTP URL must start with http or https");
    case Kind::invalidHeaderName:
        return QStringLiteral("HTTP header names cannot be empty or contain line breaks or colons");
    case Kind::nonHTTPResponse:
        return QStringLiteral("HTTP request did not return an HTTP response");
    case Kind::timeout:
        return QStringLiteral("HTTP request timed out");
    case Kind::responseTooLarge:
        return QStringLiteral("HTTP response is larger than 4 MB");
    // These two sentences need a header name or a status, so here they yield an empty text; make
    // such errors with the factories, not with the public constructor.
    case Kind::invalidHeaderValue:
    case Kind::unsuccessfulStatus:
        break;
    }
    return {};
}

} // namespace

AutomationHTTPRequestError::AutomationHTTPRequestError(Kind kind)
    : AutomationHTTPRequestError(kind, httpErrorDescription(kind), {}, 0, {})
{
}

AutomationHTTPRequestError::AutomationHTTPRequestError(
    Kind kind, QString description, QString headerName, int statusCode, QString body)
    : ZavovozError(std::move(description))
    , m_kind(kind)
    , m_headerName(std::move(headerName))
    , m_statusCode(statusCode)
    , m_body(std::move(body))
{
}

AutomationHTTPRequestError AutomationHTTPRequestError::invalidHeaderValue(const QString& name)
{
    return AutomationHTTPRequestError(Kind::invalidHeaderValue,
        QStringLiteral("HTTP header ") + name + QStringLiteral(" cannot contain line breaks"), name, 0, {});
}

// The sentence gets the trimmed body while the body is stored as received: 404 with " not found "
// reads "HTTP request failed with status 404: not found". Nothing is shortened here, so a caller
// that wants a limit must cut the body first.
AutomationHTTPRequestError AutomationHTTPRequestError::unsuccessfulStatus(int statusCode, const QString& body)
{
    QString description = QStringLiteral("HTTP request failed with status ") + QString::number(statusCode);
    const QString trimmed = TextServices::trimmed(body);
    if (!trimmed.isEmpty())
        description += QStringLiteral(": ") + trimmed;
    return AutomationHTTPRequestError(Kind::unsuccessfulStatus, description, {}, statusCode, body);
}

std::optional<QString> AutomationHTTPRequestError::responseBody() const
{
    if (m_kind != Kind::unsuccessfulStatus)
        return std::nullopt;
    QString trimmed = TextServices::trimmed(m_body);
    // A body of white space alone counts as none, so a returned text is never empty.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace zavovoz
