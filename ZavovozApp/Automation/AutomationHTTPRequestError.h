#pragma once
// Why an HTTP step's request failed before or after it was sent; the description is the fixed
// sentence shown to the user. Transport failures other than a time-out reach callers as
// TransportError instead.

#include "Support/ZavovozError.h"

#include <QString>
#include <optional>

namespace zavovoz {

class AutomationHTTPRequestError : public ZavovozError {
public:
    enum class Kind {
        invalidHeaderValue, // carries the trimmed header name
        unsuccessfulStatus, // carries the status and at most 2000 characters of the body
        emptyURL,
        invalidURL,
        unsupportedURLScheme,
        invalidHeaderName,
        nonHTTPResponse,
        timeout,
        responseTooLarge,
    };

    explicit AutomationHTTPRequestError(Kind kind);
    static AutomationHTTPRequestError invalidHeaderValue(const QString& name);
    static AutomationHTTPRequestError unsuccessfulStatus(int statusCode, const QString& body);

    Kind kind() const noexcept { return m_kind; }
    const QString& headerName() const noexcept { return m_headerName; }
    int statusCode() const noexcept { return m_statusCode; }
    const QString& body() const noexcept { return m_body; }
    // The failed response's body trimmed; none when empty or for any other kind.
    std::optional<QString> responseBody() const;

private:
    AutomationHTTPRequestError(Kind kind, QString description, QString headerName, int statusCode, QString body);

    Kind m_kind;
    QString m_headerName;
    int m_statusCode = 0;
    QString m_body;
};

} // namespace zavovoz
