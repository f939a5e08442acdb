/*
 * Turns a response into preview text and its raw bytes into a string, falling back to Base64 where
 * the bytes are not UTF-8.
 */
#include "Automation/AutomationHTTPResponse.h"

#include "Support/StrictUTF8.h"
#include "Support/TextServices.h"

namespace zavovoz {

QString AutomationHTTPResponse::formattedOutput() const
{
    // A missing and a blank Content-Type both end up empty here and show as "unknown".
    const QString type = contentType ? TextServices::trimmed(*contentType) : QString();
    return QStringLiteral("HTTP response\nURL: ") + url.toString(QUrl::FullyEncoded) + QStringLiteral("\nStatus: ")
        + QString::number(statusCode) + QStringLiteral("\nContent-Type: ")
        + (type.isEmpty() ? QStringLiteral("unknown") : type) + QStringLiteral("\n\nBody:\n")
        + prefix(TextServices::trimmed(body), previewBodyLimit);
}

QString AutomationHTTPResponse::decodedBody(const QByteArray& bytes)
{
    if (std::optional<QString> text = strictUTF8(bytes))
        return *text;
    return QString::fromLatin1(bytes.toBase64());
}

QString AutomationHTTPResponse::prefix(const QString& text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    // The count is in UTF-16 units: for "ab" plus an emoji and a count of 3 the cut would fall
    // inside the pair, so "ab" is returned. Testing `end > 0` keeps a count of 0 from reading
    // before the text.
    qsizetype end = count;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace zavovoz
