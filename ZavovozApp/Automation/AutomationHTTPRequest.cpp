/*
 * Checks a rendered HTTP request and writes it out as text. validatedHeaders returns trimmed
 * headers and throws at the first bad one, while displayHeaders leaves out those without a name.
 * formattedInput and redactedFormattedInput build their text through httpRequestPreview, the
 * second with values replaced where a name matches a credential word. Those words sit in
 * redactedHeaderValue, which the URL and body steps also consult, so a word added there takes
 * effect in all three.
 */
#include "Automation/AutomationHTTPRequest.h"

#include "Automation/AutomationHTTPRequestError.h"
#include "Support/TextServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace zavovoz {

namespace {

enum class HttpPreviewValues { shown, redacted };

// Passes a null string as the value and sees whether it comes back unchanged; a different answer
// means the name held a credential word. "api_key" is compared separately, because with its
// underscore it matches neither "api-key" nor "apikey".
bool httpIsCredentialMember(const QString& name)
{
    return name.compare(QLatin1String("api_key"), Qt::CaseInsensitive) == 0
        || AutomationHTTPRequest::redactedHeaderValue(name, QString()) != QString();
}

// Walks arrays and objects to any depth and returns a changed copy. The flag is set on a
// replacement and never cleared, so the caller must start it at false.
QJsonValue httpRedactedJSON(const QJsonValue& value, bool& changed)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = httpRedactedJSON(array.at(i), changed);
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (httpIsCredentialMember(it.key()) && it.value().isString()) {
            it.value() = QStringLiteral("<redacted>");
            changed = true;
        } else {
            it.value() = httpRedactedJSON(it.value(), changed);
        }
    }
    return object;
}

// A JSON body whose members carry keys (the capture API takes its token as "api_key") is
// shown with those values hidden; any other body as it is.
QString httpRedactedBody(const QString& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray()))
        return body;
    bool changed = false;
    const QJsonValue redacted
        = httpRedactedJSON(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), changed);
    // Without a replacement the original text is returned, which keeps its spacing and member
    // order; only a body with hidden values is written anew in compact form.
    if (!changed)
        return body;
    return QString::fromUtf8(
        (redacted.isObject() ? QJsonDocument(redacted.toObject()) : QJsonDocument(redacted.toArray()))
            .toJson(QJsonDocument::Compact));
}

// The URL with the values of credential query items ("?api_key=…", "&token=…") shown as
// "<redacted>"; the rest of the text as it is.
QString httpRedactedURL(const QString& url)
{
    const qsizetype queryStart = url.indexOf(u'?');
    if (queryStart < 0)
        return url;
    // The query ends at the fragment or at the end of the text. In "/p?a=1&token=x#top" the query
    // starts after position 2 and ends at 14, giving the items "a=1" and "token=x"; "#top" is put
    // back unchanged.
    qsizetype queryEnd = url.indexOf(u'#', queryStart);
    if (queryEnd < 0)
        queryEnd = url.size();
    QStringList items = url.mid(queryStart + 1, queryEnd - queryStart - 1).split(u'&');
    for (QString& item : items) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            continue;
        // Decoded for the comparison only: "to%6Ben" is matched as "token", while the shown name
        // keeps its encoding.
        const QString name = QUrl::fromPercentEncoding(item.left(equals).toUtf8()).trimmed();
        // A plain "key" counts in the query only and must be the whole name, so "keyboard=1" stays
        // as it is.
        if (httpIsCredentialMember(name) || name.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0)
            item = item.left(equals + 1) + QStringLiteral("<redacted>");
    }
    return url.left(queryStart + 1) + items.join(u'&') + url.mid(queryEnd);
}

QString httpRequestPreview(const AutomationHTTPRequest& request, HttpPreviewValues values)
{
    QString text = QStringLiteral("HTTP request\nMethod: ") + rawValue(request.method) + QStringLiteral("\nURL: ")
        + (values == HttpPreviewValues::redacted ? httpRedactedURL(request.url) : request.url) + QLatin1Char('\n');
    const QList<AutomationHTTPRenderedHeader> headers = request.displayHeaders();
    if (headers.isEmpty()) {
        text += QStringLiteral("Headers: none");
    } else {
        text += QStringLiteral("Headers:");
        for (const AutomationHTTPRenderedHeader& header : headers) {
            const QString value = values == HttpPreviewValues::redacted
                ? AutomationHTTPRequest::redactedHeaderValue(header.name, header.value)
                : header.value;
            text += QStringLiteral("\n- ") + header.name + QStringLiteral(": ") + value;
        }
    }
    // A body on a request with another method is not shown. It is trimmed first, so one with
    // nothing left reads "(empty)".
    if (request.method == AutomationHTTPMethod::post) {
        QString body = TextServices::trimmed(request.body);
        if (values == HttpPreviewValues::redacted)
            body = httpRedactedBody(body);
        text += QStringLiteral("\n\nBody:\n") + (body.isEmpty() ? QStringLiteral("(empty)") : body);
    }
    return text;
}

} // namespace

// Besides line feed and carriage return this finds vertical tab, form feed, next line (U+0085) and
// the line and paragraph separators (U+2028, U+2029). All fit in one UTF-16 unit, so testing unit
// by unit misses none of them.
bool AutomationHTTPRequest::containsLineBreak(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The tests run on trimmed text, so they see only breaks that trimming leaves. The name is checked
// before the value, because the error for a bad value carries the name. A colon ends the name in
// an HTTP header line and is refused there, but a value may hold one.
AutomationHTTPRenderedHeader AutomationHTTPRenderedHeader::validated(QStringView name, QStringView value)
{
    const QString trimmedName = TextServices::trimmed(name);
    if (trimmedName.isEmpty() || AutomationHTTPRequest::containsLineBreak(trimmedName)
        || trimmedName.contains(QLatin1Char(':')))
        throw AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::invalidHeaderName);
    const QString trimmedValue = TextServices::trimmed(value);
    if (AutomationHTTPRequest::containsLineBreak(trimmedValue))
        throw AutomationHTTPRequestError::invalidHeaderValue(trimmedName);
    return { trimmedName, trimmedValue };
}

// A header without a name throws here instead of being left out, and the caller gets no partial
// list.
QList<AutomationHTTPRenderedHeader> AutomationHTTPRequest::validatedHeaders() const
{
    QList<AutomationHTTPRenderedHeader> checked;
    checked.reserve(headers.size());
    for (const AutomationHTTPRenderedHeader& header : headers)
        checked.append(AutomationHTTPRenderedHeader::validated(header.name, header.value));
    return checked;
}

QList<AutomationHTTPRenderedHeader> AutomationHTTPRequest::displayHeaders() const
{
    QList<AutomationHTTPRenderedHeader> shown;
    for (const AutomationHTTPRenderedHeader& header : headers) {
        const QString name = TextServices::trimmed(header.name);
        if (!name.isEmpty())
            shown.append({ name, TextServices::trimmed(header.value) });
    }
    return shown;
}

QString AutomationHTTPRequest::formattedInput() const { return httpRequestPreview(*this, HttpPreviewValues::shown); }

QString AutomationHTTPRequest::redactedFormattedInput() const
{
    return httpRequestPreview(*this, HttpPreviewValues::redacted);
}

// Matches the words anywhere in the name, whatever the case: "X-Auth-Token" gets the placeholder,
// "Accept" keeps its value. The value itself is not examined.
QString AutomationHTTPRequest::redactedHeaderValue(QStringView name, const QString& value)
{
    const QString lower = name.toString().toLower();
    for (const char* word : { "authorization", "api-key", "apikey", "token", "secret" }) {
        if (lower.contains(QLatin1String(word)))
            return QStringLiteral("<redacted>");
    }
    return value;
}

} // namespace zavovoz
