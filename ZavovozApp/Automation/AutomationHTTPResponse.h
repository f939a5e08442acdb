#pragma once
// The answer to an HTTP step's request: the final URL after redirects, the status, the
// Content-Type as received and the body as UTF-8 text (Base64 when the bytes are not UTF-8),
// with the plain-text preview that step tests show. A value; any thread.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace zavovoz {

struct AutomationHTTPResponse {
    static constexpr qsizetype previewBodyLimit = 14000;

    QUrl url;
    int statusCode = 0;
    std::optional<QString> contentType;
    QString body;

    QString formattedOutput() const;
    // UTF-8 text, or the standard Base64 text of bytes that are not valid UTF-8.
    static QString decodedBody(const QByteArray& bytes);
    // The first `count` characters, never splitting a surrogate pair.
    static QString prefix(const QString& text, qsizetype count);

    friend bool operator==(const AutomationHTTPResponse&, const AutomationHTTPResponse&) = default;
};

} // namespace zavovoz
