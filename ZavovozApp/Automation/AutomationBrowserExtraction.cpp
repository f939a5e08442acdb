/*
 * Reads a page extraction from JSON and writes it out as digest text. Reading is strict: a missing
 * or wrongly typed part throws ZavovozError, so no half-filled value is returned. The full text
 * and all links are kept in the value; the limits apply only when the digest is written.
 */
#include "Automation/AutomationBrowserExtraction.h"

#include "Automation/AutomationHTTPResponse.h"
#include "Support/TextServices.h"
#include "Support/ZavovozError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace zavovoz {

namespace {

QString extractionString(const QJsonObject& object, const char* key)
{
    // A missing key gives an undefined value, which is not a string, so absent and wrongly typed
    // entries end in the same error. An empty string passes.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        throw ZavovozError(QStringLiteral("Browser extraction is missing its ") + QLatin1String(key));
    return value.toString();
}

} // namespace

QString AutomationBrowserExtraction::formattedOutput() const
{
    QStringList lines;
    // Of 20 links the first 12 are listed; with no links the heading stays with nothing under it.
    for (qsizetype i = 0; i < std::min(links.size(), linkLimit); ++i)
        lines.append(QStringLiteral("- ") + links.at(i).text + QStringLiteral(": ") + links.at(i).href);
    // The text is cut to the limit first and trimmed after, so the content can end up shorter than
    // the limit.
    return QStringLiteral("Browser result\nURL: ") + url + QStringLiteral("\nTitle: ") + title
        + QStringLiteral("\n\nContent:\n") + TextServices::trimmed(AutomationHTTPResponse::prefix(text, textLimit))
        + QStringLiteral("\n\nLinks:\n") + lines.join(QLatin1Char('\n'));
}

AutomationBrowserExtraction AutomationBrowserExtraction::fromJSON(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ZavovozError(QStringLiteral("Browser extraction is not a JSON object"));
    const QJsonObject object = document.object();
    AutomationBrowserExtraction extraction;
    extraction.title = extractionString(object, "title");
    extraction.url = extractionString(object, "url");
    extraction.text = extractionString(object, "text");
    const QJsonValue links = object.value(QLatin1String("links"));
    if (!links.isArray())
        throw ZavovozError(QStringLiteral("Browser extraction is missing its links"));
    for (const QJsonValue& link : links.toArray()) {
        if (!link.isObject())
            throw ZavovozError(QStringLiteral("Browser extraction has a link that is not an object"));
        extraction.links.append(
            { extractionString(link.toObject(), "text"), extractionString(link.toObject(), "href") });
    }
    return extraction;
}

} // namespace zavovoz
