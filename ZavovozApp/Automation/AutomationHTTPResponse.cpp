#include "Automation/AutomationHTTPResponse.h"

#include "Support/TextServices.h"

#include <QStringDecoder>

namespace zavovoz {

QString AutomationHTTPResponse::formattedOutput() const
{
    const QString type = contentType ? TextServices::trimmed(*contentType) : QString();
    return QStringLiteral("HTTP response\nURL: ") + url.toString(QUrl::FullyEncoded) + QStringLiteral("\nStatus: ")
        + QString::number(statusCode) + QStringLiteral("\nContent-Type: ")
        + (type.isEmpty() ? QStringLiteral("unknown") : type) + QStringLiteral("\n\nBody:\n")
        + prefix(TextServices::trimmed(body), previewBodyLimit);
}

QString AutomationHTTPResponse::decodedBody(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes.toBase64());
    return text;
}

QString AutomationHTTPResponse::prefix(const QString& text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    qsizetype end = count;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace zavovoz
